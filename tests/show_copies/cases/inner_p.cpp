// The parameter is a reference named p, and the routine returns an inner
// local also named p: the result is not the parameter.
#include <cstdio>

struct person {
    int no;
};

person modify_by_value(person& p)
{
    p.no = 10;
    {
        person p = {3};
        return p;  // @returning
    }
}

int main()
{
    person boy = {20};
    person boy2 = modify_by_value(boy);  // @before
    std::printf("%d %d\n", boy.no, boy2.no);
    return 0;
}
