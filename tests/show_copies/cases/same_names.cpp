// The caller and the routine call their records by the same name: each
// name must say whose it is.
#include <cstdio>
#include <cstdlib>
#include <cstring>

struct book {
    int pages;
    char* title;
    book(int n, const char* t) : pages(n), title(strdup(t)) {}
    book(const book& other) : pages(other.pages), title(strdup(other.title)) {}
    ~book() { std::free(title); }
};

book display(book b)
{
    b.pages += 1;
    std::printf("%s, %d pages\n", b.title, b.pages);
    return b;
}

int main()
{
    book b(120, "Emma");
    book shown = display(b);
    std::printf("%s, %d pages\n", shown.title, b.pages);
    return 0;
}
