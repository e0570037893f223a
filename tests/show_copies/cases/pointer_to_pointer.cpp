// A char** is followed to the text behind it: the routine's change is seen.
#include <cstdio>

struct person {
    int no;
    char** name;
};

person modify_by_value(person p)
{
    p.no = 10;
    (*p.name)[0] = 'j';
    return p;
}

int main()
{
    char text[] = "John";
    char* pointer = text;
    person boy = {20, &pointer};
    person boy2 = modify_by_value(boy);
    std::printf("%d %d %s\n", boy.no, boy2.no, text);
    return 0;
}
