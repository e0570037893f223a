// The shared text lies five records deep: it is followed there, and the
// routine's change to it is seen.
#include <cstdio>

struct e {
    char* name;
};
struct d {
    e inner;
};
struct c {
    d inner;
};
struct b {
    c inner;
};
struct person {
    int no;
    b inner;
};

person modify_by_value(person p)
{
    p.no = 10;
    p.inner.inner.inner.inner.name[0] = 'j';
    return p;
}

int main()
{
    char text[] = "John";
    person boy = {20, {{{{text}}}}};
    person boy2 = modify_by_value(boy);
    std::printf("%d %d %s\n", boy.no, boy2.no, text);
    return 0;
}
