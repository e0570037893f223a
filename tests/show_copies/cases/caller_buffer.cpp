// The record holds a pointer into the caller's buffer: the copy shares it,
// and the routine's write lands in the caller's memory.
#include <cstdio>

struct slice {
    char* start;
    int length;
};

slice shouted(slice s)
{
    for (int i = 0; i < s.length; ++i) {
        s.start[i] = static_cast<char>(s.start[i] - 'a' + 'A');
    }
    return s;
}

int main()
{
    char buffer[] = "hello";
    slice word = {buffer, 5};
    slice loud = shouted(word);
    std::printf("%s %d %d\n", buffer, word.length, loud.length);
    return 0;
}
