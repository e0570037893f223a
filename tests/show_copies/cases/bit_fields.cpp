// Signed bit-fields read as signed, and an unnamed bit-field is padding: the
// routine sets a bit there in the caller's record, which no field holds.
#include <cstdio>

struct flags {
    unsigned low : 3;
    signed level : 4;
    unsigned : 5;
    unsigned count : 8;
};

unsigned char* first_byte;

flags lowered(flags f)
{
    *first_byte |= 0x80;
    f.level = -3;
    return f;
}

int main()
{
    flags a{};
    a.low = 1;
    a.level = -8;
    a.count = 9;
    first_byte = reinterpret_cast<unsigned char*>(&a);
    flags b = lowered(a);
    std::printf("%d %d %u\n", a.level, b.level, b.count);
    return 0;
}
