// The call's own statement goes on to change boy after the call: there is
// no moment once the call is done and before anything else runs.
#include <cstdio>

struct person {
    int no;
};

person modify_by_value(person p)
{
    p.no = 10;
    return p;
}

int main()
{
    person boy = {20};
    person boy2 = {0};
    boy2 = modify_by_value(boy), boy.no = 21;
    std::printf("%d %d\n", boy.no, boy2.no);
    return 0;
}
