// The program sees the environment it was given, and nothing of the tool's
// own: show-copies tells its reader inside gdb where its settings are
// through a variable that the program must not get.
#include <cstdio>
#include <cstdlib>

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
    const char* given = std::getenv("BYVALUE_GIVEN");
    std::printf("given=%s\n", given != nullptr ? given : "(none)");
    // Nor the switch with which the tests have the tool measure itself.
    if (std::getenv("SHOW_COPIES_CONFIG") != nullptr ||
        std::getenv("SHOW_COPIES_COVERAGE") != nullptr) {
        std::printf("CONFIG-LEAK\n");
    }
    person boy = {20};
    person boy2 = modify_by_value(boy);
    std::printf("%d %d\n", boy.no, boy2.no);
    return 0;
}
