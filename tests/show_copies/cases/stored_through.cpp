// The result reaches b through a temporary: main stores it there, then
// copies it into b with the record's own operator= (HOW 1), or, built with
// -fno-elide-constructors as C++14, with the copy main makes of the
// temporary (HOW 2), or with the record's own copy constructor (HOW 3), or
// with its own move constructor, which moves the temporary into b (HOW 4).
#include <cstdio>

struct pair {
    int x;
    int y;
#if HOW == 1
    pair() = default;
    pair(int a, int b) : x(a), y(b) {}
    pair(const pair&) = default;
    pair& operator=(const pair& other)
    {
        x = other.x;
        y = other.y;
        return *this;
    }
#elif HOW == 3
    pair(int a, int b) : x(a), y(b) {}
    pair(const pair& other) : x(other.x), y(other.y) {}
#elif HOW == 4
    pair(int a, int b) : x(a), y(b) {}
    pair(const pair& other) : x(other.x), y(other.y) {}
    pair(pair&& other) noexcept : x(other.x), y(other.y) { other.x = 0; }
#endif
};

pair changed(pair p)
{
    p.x = 5;
    return p;
}

int main()
{
    pair a = {1, 2};
#if HOW == 1
    pair b = {0, 0};
    b = changed(a);
#else
    pair b = changed(a);
#endif
    std::printf("%d %d %d\n", a.x, b.x, b.y);
    return 0;
}
