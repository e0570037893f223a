// The copy constructor counts its copies in the record it copies from: boy
// changes as the argument is made, before the routine runs.
#include <cstdio>

struct person {
    int no;
    int copies;
    person(int number) : no(number), copies(0) {}
    person(person& o) : no(o.no), copies(0) { ++o.copies; }
};

person modify_by_value(person p)
{
    p.no = 10;
    return p;  // @returning
}

int main()
{
    person boy(20);
    person boy2 = modify_by_value(boy);  // @before
    std::printf("%d %d %d\n", boy.no, boy.copies, boy2.no);
    return 0;
}
