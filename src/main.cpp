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

    // The lines may still sit in the stream's buffer: a full disk or a closed
    // descriptor only shows once they are flushed. The error flag also keeps
    // a failure from any earlier write.
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        const int err = errno != 0 ? errno : EIO;
        // If even this fails there is nowhere left to say so; the status still does.
        (void)std::fprintf(stderr, "byvalue: write error: %s\n", std::strerror(err));
        return 1;
    }
    return 0;
}
