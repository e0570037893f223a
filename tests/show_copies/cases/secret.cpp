// Built without debug information: the layout of secret is not in the program's.
struct secret {
    int value;
};

secret* make_secret()
{
    static secret one = {1};
    return &one;
}

int peek(const secret* s)
{
    return s->value;
}

void poke(secret* s)
{
    s->value = 2;
}
