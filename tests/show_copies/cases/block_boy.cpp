// The call sits in a block with a boy of its own: that boy is the argument,
// before and after the call.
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
    person boy = {1, "Outer"};
    person boy2;
    {
        person boy = {20, "John"};
        boy2 = modify_by_value(boy);  // @before
        std::printf("%d %s\n", boy.no, boy.name);  // @after
    }
    std::printf("%d %s %d\n", boy.no, boy.name, boy2.no);
    return 0;
}
