// A string_view into its own record whose length runs one byte past the
// record: what it views cannot be compared, and the run is refused.
#include <cstdio>
#include <string_view>

struct label {
    char text[8];
    std::string_view view;
};

label kept(label l)
{
    l.text[0] = 'X';
    return l;
}

int main()
{
    label a = {"abcdefg", {}};
    a.view = std::string_view(a.text, sizeof(label) + 1);
    label b = kept(a);
    std::printf("%c %c\n", a.text[0], b.text[0]);
    return 0;
}
