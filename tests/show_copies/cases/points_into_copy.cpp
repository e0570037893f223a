// The routine points the copy at its own field: the caller's record then
// holds the address of the copy's bytes, which are gone after the call.
#include <cstdio>

struct self {
    int v;
    int* me;
};

self point_home(self s)
{
    s.v = 12;
    s.me = &s.v;
    return s;
}

int main()
{
    int outside = 5;
    self a = {1, &outside};
    self b = point_home(a);
    std::printf("%d %d\n", a.v, b.v);
    return 0;
}
