// A record that points at the first of main's three ints: the routine
// changes the second one, through its copy of the pointer.
#include <cstdio>

struct cursor {
    int* at;
    int step;
};

cursor advanced(cursor c)
{
    c.at[1] = 9;
    c.step = 2;
    return c;
}

int main()
{
    int arr[3] = {1, 2, 3};
    cursor a = {arr, 1};
    cursor b = advanced(a);
    std::printf("%d %d %d %d %d\n", arr[0], arr[1], arr[2], a.step, b.step);
    return 0;
}
