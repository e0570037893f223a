/* The yardstick for byvalue's cost: the same bytes, one write(2), no stdio. */
#include <unistd.h>

static const char text[] = "before function\n"
                           "no=20, name=John\n"
                           "in function:\n"
                           "no=10, name=pelirna\n"
                           "after function\n"
                           "no=20, name=John\n"
                           "no=10, name=pelirna\n";

int main(void)
{
    const ssize_t n = (ssize_t)(sizeof text - 1);
    return write(1, text, (size_t)n) == n ? 0 : 1;
}
