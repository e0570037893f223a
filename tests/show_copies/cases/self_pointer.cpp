// cur points into boy's own name; the copy keeps pointing into boy, and the
// routine writes through it past the text's end: boy's bytes change.
#include <cstdio>
#include <cstring>

struct person {
    char name[10];
    char* cur;
};

person modify_by_value(person p)
{
    p.cur[8] = 'X';
    return p;
}

int main()
{
    person boy = {"John", nullptr};
    boy.cur = boy.name;
    person boy2 = modify_by_value(boy);
    std::printf("%s %c %s\n", boy.name, boy.name[8], boy2.name);
    return 0;
}
