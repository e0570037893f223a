// The routine is in the program, but no run ever reaches its call.
#include <cstdio>
#include <cstdlib>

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
    if (std::getenv("SHOW_COPIES_NEVER_SET") != nullptr) {
        boy = modify_by_value(boy);
    }
    std::printf("%d\n", boy.no);
    return 0;
}
