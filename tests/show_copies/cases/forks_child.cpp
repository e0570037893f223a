// After the call the program leaves a child behind, which writes its process
// id where SHOW_COPIES_CHILD names: show-copies must not leave it running.
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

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
    // The parent ends once the child has said who it is, so that the child
    // is there to be looked for, however slowly it starts.
    int told[2];
    if (pipe(told) != 0) {
        return 1;
    }
    if (fork() == 0) {
        const char* where = std::getenv("SHOW_COPIES_CHILD");
        if (where != nullptr) {
            if (FILE* file = std::fopen(where, "w")) {
                std::fprintf(file, "%d\n", static_cast<int>(getpid()));
                std::fclose(file);
            }
        }
        const char done = 1;
        static_cast<void>(write(told[1], &done, 1));
        sleep(60);
        return 0;
    }
    char done = 0;
    static_cast<void>(read(told[0], &done, 1));
    return 0;
}
