// A cut-down copy of byvalue whose person owns its name on the heap. A plain
// copy would share the text (see shallow_copy.cpp), so person follows the
// rule of three: its copy constructor and copy assignment copy the text, and
// its destructor frees it. Passing by value then gives the routine text of
// its own again, and the output is the real program's.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

// Room for a name and its terminator, as in the real program's char[10].
constexpr std::size_t name_size = 10;

char* copy_of(const char* text)
{
    char* const copy = new char[name_size];
    std::strncpy(copy, text, name_size - 1);
    copy[name_size - 1] = '\0';
    return copy;
}

struct person {
    person(std::int32_t number, const char* text) : no(number), name(copy_of(text)) {}
    person(const person& other) : no(other.no), name(copy_of(other.name)) {}
    person& operator=(const person& other)
    {
        if (this != &other) {
            char* const text = copy_of(other.name);
            delete[] name;
            no = other.no;
            name = text;
        }
        return *this;
    }
    ~person() { delete[] name; }

    // Public, as in the real program's person, so that main prints them.
    std::int32_t no;
    char* name;
};

person modify_by_value(person p)
{
    p.no = 10;
    std::strcpy(p.name, "pelirna");
    std::printf("in function:\n");
    std::printf("no=%d, name=%s\n", p.no, p.name);
    return p;
}

int main()
{
    const person boy(20, "John");

    std::printf("before function\n");
    std::printf("no=%d, name=%s\n", boy.no, boy.name);

    const person boy2 = modify_by_value(boy);

    std::printf("after function\n");
    std::printf("no=%d, name=%s\n", boy.no, boy.name);
    std::printf("no=%d, name=%s\n", boy2.no, boy2.name);
    return 0;
}
