// A std::string too long for its own buffer keeps its text on the heap; the
// copy is deep, and a string is compared by its characters, not by the
// spare bytes of its buffer.
#include <cstdio>
#include <string>

struct person {
    int no;
    std::string name;
};

person modify_by_value(person p)
{
    p.no = 10;
    p.name = "pelirna, whose name is long";
    return p;  // @returning
}

int main()
{
    person boy = {20, "John, whose name is longer than fifteen"};
    person boy2 = modify_by_value(boy);  // @before
    std::printf("%d %s\n%d %s\n", boy.no, boy.name.c_str(), boy2.no, boy2.name.c_str());  // @after
    return 0;
}
