// After the call the program is stopped by a signal: the verdicts stand, and
// the report says how it ended.
#include <csignal>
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
    person boy2 = modify_by_value(boy);
    std::printf("%d %d\n", boy.no, boy2.no);
    std::fflush(stdout);
    std::raise(SIGSEGV);
    return 0;
}
