#include "platform/kernel/MbString.h"

int _mbscmp(const unsigned char* a, const unsigned char* b)
{
    if (a == nullptr || b == nullptr)
        return _NLSCMPERROR;
    while (*a != 0 && *a == *b)
    {
        ++a;
        ++b;
    }
    return static_cast<int>(*a) - static_cast<int>(*b);
}
