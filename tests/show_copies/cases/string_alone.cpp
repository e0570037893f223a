// A std::string passed by value itself, not as a record's member: the note
// on its first bytes names the string alone.
#include <cstdio>
#include <string>

std::string shouted(std::string said)
{
    said += "!";
    return said;
}

int main()
{
    std::string heard = "a name too long for the string's own small buffer";
    std::string loud = shouted(heard);
    std::printf("%s|%s\n", heard.c_str(), loud.c_str());
    return 0;
}
