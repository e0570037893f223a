// The copy constructor takes the text from the record it copies and leaves
// it null: boy changes as the argument is made.
#include <cstdio>
#include <cstring>

struct person {
    int no;
    char* name;
    person(int number, const char* text) : no(number), name(new char[10])
    {
        std::strcpy(name, text);
    }
    person(person& o) : no(o.no), name(o.name) { o.name = nullptr; }
    ~person() { delete[] name; }
};

person modify_by_value(person p)
{
    p.no = 10;
    return p;
}

int main()
{
    person boy(20, "John");
    person boy2 = modify_by_value(boy);
    std::printf("%d %s %d %s\n", boy.no, boy.name ? boy.name : "(none)", boy2.no, boy2.name);
    return 0;
}
