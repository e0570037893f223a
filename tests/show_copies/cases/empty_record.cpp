// A record with no field: no byte of it tells how it travelled.
#include <cstdio>

struct unit {};

static int counter = 0;

unit touch(unit u)
{
    counter += 1;
    return u;
}

int main()
{
    unit one;
    unit two = touch(one);
    static_cast<void>(two);
    std::printf("%d\n", counter);
    return 0;
}
