// A name on the heap, in a buffer that nothing tells the size of: before the
// call its text is read to its terminator, and the longer text the routine
// writes has bytes that were not read then.
#include <cstdio>
#include <cstring>

struct person {
    int no;
    char* name;
};

person modify_by_value(person p)
{
    p.no = 10;
    std::strcpy(p.name, "pelirna");
    return p;
}

int main()
{
    char* text = new char[10]();
    std::strcpy(text, "John");
    person boy = {20, text};
    person boy2 = modify_by_value(boy);
    std::printf("%d %s %d %s\n", boy.no, boy.name, boy2.no, boy2.name);
    delete[] text;
    return 0;
}
