// The program asks for a name before the call and for more after it, as a
// learner's program does: show-copies gives it the input the learner gives.
#include <iostream>
#include <string>

struct person {
    int no;
};

person modify_by_value(person p)
{
    p.no = 10;
    return p;
}

int main()
{
    std::string name;
    std::cout << "Your name? ";
    if (!std::getline(std::cin, name)) {
        std::cout << "\nno name\n";
    }
    person boy = {20};
    person boy2 = modify_by_value(boy);
    std::cout << "hello [" << name << "] " << boy.no << " " << boy2.no << "\n";
    std::string more;
    std::cout << "More? ";
    if (!std::getline(std::cin, more)) {
        std::cout << "\nno more\n";
    }
    std::cout << "more [" << more << "]\n";
    return 0;
}
