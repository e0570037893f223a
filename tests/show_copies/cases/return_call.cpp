// The return statement calls a function that changes p and returns what that
// returns: p is shown as the statement begins, and the result is not called
// the copy's.
#include <cstdio>

struct person {
    int no;
};

person& touch(person& q)
{
    q.no = 10;
    return q;
}

person modify_by_value(person p)
{
    return touch(p);
}

int main()
{
    person boy = {20};
    person boy2 = modify_by_value(boy);
    std::printf("%d %d\n", boy.no, boy2.no);
    return 0;
}
