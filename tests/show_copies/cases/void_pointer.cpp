// boy holds a void*: nothing says how much memory lies behind it, so nothing
// can be said to be the same there.
#include <cstdio>

struct person {
    int no;
    void* data;
};

person modify_by_value(person p)
{
    p.no = 10;
    *static_cast<int*>(p.data) = 5;
    return p;
}

int main()
{
    int count = 1;
    person boy = {20, &count};
    person boy2 = modify_by_value(boy);
    std::printf("%d %d %d\n", boy.no, boy2.no, count);
    return 0;
}
