#include "person.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

int main()
{
    person boy = {20, "John"};

    std::printf("before function\n");
    std::printf("no=%d, name=%s\n", boy.no, boy.name);

    const person boy2 = modify_by_value(boy);

    std::printf("after function\n");
    std::printf("no=%d, name=%s\n", boy.no, boy.name);
    std::printf("no=%d, name=%s\n", boy2.no, boy2.name);

    // The lines may still sit in the stream's buffer, and some file systems
    // (NFS, FUSE, a full quota) report a lost write only when the file is
    // closed: closing flushes and then closes, and either may fail. The error
    // flag keeps a failure of any earlier write.
    const bool lost_before = std::ferror(stdout) != 0;
    if (std::fclose(stdout) != 0 || lost_before) {
        const int err = errno != 0 ? errno : EIO;
        // If even this fails there is nowhere left to say so; the status still does.
        (void)std::fprintf(stderr, "byvalue: write error: %s\n", std::strerror(err));
        return 1;
    }
    return 0;
}
