// The copy shares the node it points at, and the routine changes the node
// after that one: what the first node holds is as it was.
#include <cstdio>

struct node {
    int v;
    node* next;
};

node walk(node n)
{
    n.next->next->v = -7;
    n.v = 0;
    return n;
}

int main()
{
    node third = {3, nullptr};
    node second = {2, &third};
    node first = {1, &second};
    node out = walk(first);
    std::printf("%d %d %d %d\n", first.v, second.v, third.v, out.v);
    return 0;
}
