// The copy shares a 44-character text with boy, and the routine changes its
// 41st character: boy's text is not the same after the call.
#include <cstdio>
#include <cstring>

struct person {
    int no;
    char* name;
};

person modify_by_value(person p)
{
    p.no = 10;
    p.name[40] = 'X';
    return p;
}

int main()
{
    char* text = new char[45];
    std::strcpy(text, "John, who keeps a very long name of 44 chars");
    person boy = {20, text};
    person boy2 = modify_by_value(boy);
    std::printf("%d %s\n%d %s\n", boy.no, boy.name, boy2.no, boy2.name);
    delete[] text;
    return 0;
}
