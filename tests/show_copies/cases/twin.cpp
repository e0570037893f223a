// main passes twin, not boy, by reference: the routine gets twin itself.
#include <cstdio>

struct person {
    int no;
};

person modify_by_value(person& p)
{
    p.no = 10;
    return p;
}

int main()
{
    person boy = {20};
    person twin = {20};
    person boy2 = modify_by_value(twin);  // @before
    std::printf("%d %d %d\n", boy.no, twin.no, boy2.no);
    return 0;
}
