// A record that holds a std::shared_ptr: the copy shares what it points at,
// and the count that both share goes up while the copy lives.
#include <cstdio>
#include <memory>

struct owner {
    long id;
    std::shared_ptr<int> sp;
};

long use(owner o)
{
    return o.id + o.sp.use_count();
}

int main()
{
    owner o = {3, std::make_shared<int>(7)};
    long seen = use(o);
    std::printf("%ld %ld\n", seen, o.sp.use_count());
    return 0;
}
