// The program asks for a number until it gets one, even once its input has
// ended: show-copies stops it and says that it kept reading its input.
#include <iostream>
#include <limits>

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
    int no = 0;
    std::cout << "Your number? ";
    while (!(std::cin >> no)) {
        std::cin.clear();
        std::cin.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
        std::cout << "A number, please? ";
    }
    person boy = {no};
    person boy2 = modify_by_value(boy);
    std::cout << boy.no << " " << boy2.no << "\n";
    return 0;
}
