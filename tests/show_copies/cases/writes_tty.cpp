// The program writes to /dev/tty: under show-copies it has no terminal, so
// nothing reaches the learner's screen but the report.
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
    if (FILE* tty = std::fopen("/dev/tty", "w")) {
        std::fprintf(tty, "TTY-LEAK\n");
        std::fclose(tty);
    }
    person boy = {20};
    person boy2 = modify_by_value(boy);
    std::printf("%d %d\n", boy.no, boy2.no);
    return 0;
}
