// The program writes to /dev/tty and turns its echo off: under show-copies
// that terminal is its own, whose output reaches the learner's screen once,
// and the learner's terminal is left as it was.
#include <cstdio>
#include <termios.h>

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
        termios modes{};
        if (tcgetattr(fileno(tty), &modes) == 0) {
            modes.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            tcsetattr(fileno(tty), TCSANOW, &modes);
        }
        std::fprintf(tty, "TTY-LEAK\n");
        std::fclose(tty);
    }
    person boy = {20};
    person boy2 = modify_by_value(boy);
    std::printf("%d %d\n", boy.no, boy2.no);
    return 0;
}
