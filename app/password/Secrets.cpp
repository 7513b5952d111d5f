#include "app/password/Secrets.h"

#include <cstring>
#include <string.h>

void WipeString(CString& text)
{
    std::string& bytes = text.str();
    if (!bytes.empty())
        explicit_bzero(bytes.data(), bytes.size());
    bytes.clear();
}

void WipeRequestBlock(SMIDEV_BLOCK* block)
{
    if (block == nullptr)
        return;
    explicit_bzero(block->szPassword, sizeof(block->szPassword));
    explicit_bzero(block->abData, sizeof(block->abData));
}

void WipeAndFreeRequestBlock(SMIDEV_BLOCK*& block)
{
    if (block == nullptr)
        return;
    WipeRequestBlock(block);
    FreeRequestBlock(block);
    block = nullptr;
}
