// Test fixture for show-copies: examples/deep_copy.cpp with the rule of
// five. The move constructor takes the text and leaves the source null, and
// "return p;" moves from p, as a parameter may be moved from. show-copies
// must read p before that return runs, and find every verdict true.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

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
    person(person&& other) noexcept : no(other.no), name(std::exchange(other.name, nullptr)) {}
    person& operator=(const person& other)
    {
        person copy(other);
        std::swap(no, copy.no);
        std::swap(name, copy.name);
        return *this;
    }
    person& operator=(person&& other) noexcept
    {
        std::swap(no, other.no);
        std::swap(name, other.name);
        return *this;
    }
    ~person() { delete[] name; }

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
