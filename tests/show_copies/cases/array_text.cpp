// The 19th of 20 text pointers is shared, and the routine changes its text:
// every element is followed.
#include <cstdio>

struct person {
    int no;
    const char* names[20];
};

person modify_by_value(person p)
{
    p.no = 10;
    const_cast<char*>(p.names[18])[0] = 'j';
    return p;
}

int main()
{
    char text[] = "John";
    person boy = {20, {}};
    for (const char*& name : boy.names) {
        name = "nobody";
    }
    boy.names[18] = text;
    person boy2 = modify_by_value(boy);
    std::printf("%d %d %s\n", boy.no, boy2.no, text);
    return 0;
}
