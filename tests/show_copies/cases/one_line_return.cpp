// The routine's changes and its return share one line.
#include <cstdio>
#include <cstring>

struct person {
    int no;
    char name[10];
};

person modify_by_value(person p)
{
    std::strcpy(p.name, "pelirna");
    p.no = 10; return p;  // @returning
}

int main()
{
    person boy = {20, "John"};
    person boy2 = modify_by_value(boy);  // @before
    std::printf("%d %s %d %s\n", boy.no, boy.name, boy2.no, boy2.name);  // @after
    return 0;
}
