// The call's statement and the next share a line: "after the call" is read
// before the next one changes boy.
#include <cstdio>
#include <cstring>

struct person {
    int no;
    char name[10];
};

person modify_by_value(person p)
{
    p.no = 10;
    std::strcpy(p.name, "pelirna");
    return p;
}

int main()
{
    person boy = {20, "John"};
    person boy2;
    boy2 = modify_by_value(boy); boy.no = 21;  // @before @after
    std::printf("%d %d\n", boy.no, boy2.no);
    return 0;
}
