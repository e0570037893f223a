// A shared text inside a std::tuple: the tuple is laid out by its fields,
// and the routine's change to the text is seen.
#include <cstdio>
#include <tuple>

struct person {
    int no;
    std::tuple<int, char*> tag;
};

person modify_by_value(person p)
{
    p.no = 10;
    std::get<1>(p.tag)[0] = 'j';
    return p;
}

int main()
{
    char text[] = "John";
    person boy = {20, {1, text}};
    person boy2 = modify_by_value(boy);
    std::printf("%d %d %s\n", boy.no, boy2.no, text);
    return 0;
}
