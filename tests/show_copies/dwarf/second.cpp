// Test fixture for the DWARF reader (test_dwarf.py): a second unit linked
// with people.cpp, with its own copy of the inline function twice. The
// linker keeps one copy of its code and points the other unit's DWARF at
// the kept one (GNU ld on ELF) or at address 0 (on PE).
#include <string>

inline int twice(int x) { return 2 * x; }

int doubled(const std::string& text)
{
    return twice(static_cast<int>(text.size()));
}
