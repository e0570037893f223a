// After the call the program waits for ever: every moment was read, and the
// verdicts stand; show-copies stops it and says so.
#include <chrono>
#include <cstdio>
#include <thread>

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
    for (;;) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
}
