// The copy shares a 64-byte record with boy, and the routine changes its last
// field: what boy's info points at is not the same after the call.
#include <cstdio>

struct details {
    int scores[15];
    int last;
};

// No padding: main sets every byte of boy, and the copies hold only those.
struct person {
    long no;
    details* info;
};

person modify_by_value(person p)
{
    p.no = 10;
    p.info->last = 99;
    return p;
}

int main()
{
    details shared = {{1, 2, 3}, 7};
    person boy = {20, &shared};
    person boy2 = modify_by_value(boy);
    std::printf("%ld %ld %d\n", boy.no, boy2.no, boy.info->last);
    return 0;
}
