// boy points at a record that this file only declares; its layout is in
// secret.cpp, which is built without debug information.
#include <cstdio>

struct secret;
secret* make_secret();
int peek(const secret* s);
void poke(secret* s);

struct person {
    int no;
    secret* hidden;
};

person modify_by_value(person p)
{
    p.no = 10;
    poke(p.hidden);
    return p;
}

int main()
{
    person boy = {20, make_secret()};
    person boy2 = modify_by_value(boy);
    std::printf("%d %d %d\n", boy.no, boy2.no, peek(boy.hidden));
    return 0;
}
