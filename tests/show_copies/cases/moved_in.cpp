// A record with a unique_ptr member, moved into the parameter: the move
// constructor empties a's pointer, so a is not the same after the call.
#include <cstdio>
#include <memory>
#include <utility>

struct owner {
    int id;
    std::unique_ptr<int> data;
};

owner f(owner p)
{
    p.id += 1;
    return p;
}

int main()
{
    owner a{1, std::make_unique<int>(7)};
    owner b = f(std::move(a));
    std::printf("%d %d %d\n", a.id, b.id, *b.data);
    return 0;
}
