// Test fixture for show-copies: a person whose name is a std::string.
// A short text lies in a buffer inside the string, so inside the record: the
// string's pointer points into the record itself, and each copy's into its
// own. "return p;" moves from p, as a parameter may be moved from; and the
// local string makes Clang, too, give the closing brace a line of its own.
#include <cstdint>
#include <cstdio>
#include <string>

struct person {
    std::int32_t no;
    std::string name;
};

person modify_by_value(person p)
{
    const std::string new_name = "pelirna";
    p.no = 10;
    p.name = new_name;
    std::printf("in function:\n");
    std::printf("no=%d, name=%s\n", p.no, p.name.c_str());
    return p;
}

int main()
{
    const person boy = {20, "John"};

    std::printf("before function\n");
    std::printf("no=%d, name=%s\n", boy.no, boy.name.c_str());

    const person boy2 = modify_by_value(boy);

    std::printf("after function\n");
    std::printf("no=%d, name=%s\n", boy.no, boy.name.c_str());
    std::printf("no=%d, name=%s\n", boy2.no, boy2.name.c_str());
    return 0;
}
