// main's braces come from macros: the source's own reading cannot tell
// where its statements begin and end, and says so.
#include <cstdio>

#define BEGIN {
#define END }

struct person {
    int no;
};

person modify_by_value(person p)
{
    p.no = 10;
    return p;
}

int main() BEGIN
    person boy = {20};
    person boy2 = modify_by_value(boy);
    std::printf("%d %d\n", boy.no, boy2.no);
    return 0;
END
