#include "machine/Secrets.h"

#include <sodium.h>

#include <cerrno>
#include <cstring>

namespace machine
{
PasswordCost PasswordCost::Interactive()
{
    return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

PasswordCost PasswordCost::Minimum()
{
    return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
}

bool InitSecrets()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

bool NormalisePassword(const char* field, std::size_t fieldSize, std::string& padded)
{
    const void* nul = std::memchr(field, '\0', fieldSize);
    if (nul == nullptr)
        return false;
    return NormalisePassword(std::string(field, static_cast<const char*>(nul)), padded);
}

bool NormalisePassword(const std::string& text, std::string& padded)
{
    if (text.find('\0') != std::string::npos)
        return false;
    std::string s = text;
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    if (s.size() > 12)
        return false;
    s.resize(12, ' ');
    padded = std::move(s);
    return true;
}

kvl::Result<std::string> HashPassword(const std::string& padded, const PasswordCost& cost)
{
    if (!InitSecrets())
        return kvl::Failure("libsodium cannot start");
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, padded.data(), padded.size(), cost.opsLimit, cost.memLimit) != 0)
        return kvl::Failure("out of memory", ENOMEM);
    return std::string(out);
}

bool VerifyPassword(const std::string& hash, const std::string& padded)
{
    if (hash.empty() || !InitSecrets())
        return false;
    return crypto_pwhash_str_verify(hash.c_str(), padded.data(), padded.size()) == 0;
}

std::array<char, 12> MakeFallbackDigits()
{
    InitSecrets();
    std::array<char, 12> digits{};
    for (auto& d : digits)
        d = static_cast<char>('0' + randombytes_uniform(10));
    return digits;
}
} // namespace machine
