// Test fixture for the DWARF reader (test_dwarf.py): a program that includes
// nothing. Clang gives the files of a DWARF 5 line table their MD5 only when
// it has one for every file, and a system header can lack it.
static int value = 3;

int main()
{
    return value - 3;
}
