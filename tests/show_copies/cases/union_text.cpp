// A union that may hold a text pointer: which member it holds is the
// program's own knowledge, so no verdict may rest on it.
#include <cstdio>

union label {
    int number;
    char* text;
};

struct person {
    int no;
    label tag;
};

person modify_by_value(person p)
{
    p.no = 10;
    p.tag.text[0] = 'j';
    return p;
}

int main()
{
    char text[] = "John";
    person boy = {20, {0}};
    boy.tag.text = text;
    person boy2 = modify_by_value(boy);
    std::printf("%d %d %s\n", boy.no, boy2.no, text);
    return 0;
}
