// Character literals with a prefix among the arguments: u8'a' is one
// literal, not a digit separator, so the call is found and shown.
#include <cstdio>

struct person {
    int no;
};

person modify_by_value(person p, char first, char second)
{
    p.no = first + second;
    return p;
}

int main()
{
    person boy = {20};
    person boy2 = modify_by_value(boy, u8'a', 'a');
    std::printf("%d %d\n", boy.no, boy2.no);
    return 0;
}
