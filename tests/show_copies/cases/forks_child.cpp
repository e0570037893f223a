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
    if (fork() == 0) {
        const char* where = std::getenv("SHOW_COPIES_CHILD");
        if (where != nullptr) {
            if (FILE* file = std::fopen(where, "w")) {
                std::fprintf(file, "%d\n", static_cast<int>(getpid()));
                std::fclose(file);
            }
        }
        sleep(60);
        return 0;
    }
    return 0;
}
