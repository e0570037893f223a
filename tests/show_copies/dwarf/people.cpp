// clang-format off
// Test fixture for the DWARF reader (test_dwarf.py), built in several ways
// by CMakeLists.txt beside it: a namespace, a class with a constructor, a
// copy constructor and a member function, a free function, a lambda and an
// inline function. The test finds the lines and columns it expects in this
// text, so its layout is part of the fixture and no formatter may change it:
// a function on one line, a statement on two lines, and a tab and a UTF-8
// literal before a call.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace school {

class person {
public:
    person(int number, std::string called) : no(number), name(std::move(called)) {}
    person(const person& other) : no(other.no + 1), name(other.name) {}
    int number_of() const { return no; }
    const char* text() const { return name.c_str(); }

private:
    int no;
    std::string name;
};

}  // namespace school

namespace {
int bonus(int points) { return points + 3; }
}  // namespace

inline int twice(int x) { return 2 * x; }

static void say(const char* words) { std::puts(words); }

__attribute__((noinline)) int describe(school::person p)
{
    std::vector<int> marks{p.number_of(), twice(p.number_of())};
    int total = twice(marks[0]) +
        twice(marks[1]);
	say("smörgåsbord"); say(p.text());
    return total;
}

int main()
{
    const school::person boy(20, "John");
    auto score = [&boy](int extra) { return boy.number_of() + extra; };
    return describe(boy) + score(bonus(1)) > 0 ? 0 : 1;
}
