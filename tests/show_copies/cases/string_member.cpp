// A record with a std::string member on the heap: passing it by value copies
// the text with std::string's own copy constructor, a deep copy.
#include <cstdio>
#include <string>

struct pet {
    int age;
    std::string name;
};

pet renamed(pet animal)
{
    animal.name = "Rex, the very good dog";
    return animal;
}

int main()
{
    pet dog = {3, "Fido, the good old dog"};
    pet other = renamed(dog);
    std::printf("%d %s / %s\n", dog.age, dog.name.c_str(), other.name.c_str());
    return 0;
}
