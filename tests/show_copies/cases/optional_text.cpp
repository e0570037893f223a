// A text pointer inside a std::optional, whose storage is a union: nothing in
// the debug information says whether it holds the pointer, so no verdict
// may rest on it.
#include <cstdio>
#include <optional>

struct person {
    int no;
    std::optional<char*> name;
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
    person boy = {20, text};
    person boy2 = modify_by_value(boy);
    std::printf("%d %d %s\n", boy.no, boy2.no, text);
    return 0;
}
