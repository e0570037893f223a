// A member of a library type that is never called the same: a list (KIND
// 1), a map (2) and a vector<bool> (4), whose nodes hold more than their
// types say (the run is refused), and a shared_ptr (3), whose counts the
// copy changes.
#include <cstdio>
#include <list>
#include <map>
#include <memory>
#include <vector>

struct box {
    int n;
#if KIND == 1
    std::list<int> xs = {1, 2};
#elif KIND == 2
    std::map<int, int> xs = {{1, 2}};
#elif KIND == 3
    std::shared_ptr<int> xs = std::make_shared<int>(3);
#else
    std::vector<bool> xs = {true, false};
#endif
};

box same(box b)
{
    b.n = 2;
    return b;
}

int main()
{
    box a;
    a.n = 1;
    box c = same(a);
    std::printf("%d %d\n", a.n, c.n);
    return 0;
}
