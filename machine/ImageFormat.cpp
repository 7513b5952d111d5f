#include "machine/ImageFormat.h"

#include "machine/FallbackEncoding.h"

#include <sodium.h>

#include <cstring>
#include <string_view>

namespace machine
{
namespace
{
constexpr std::uint8_t kMagic[8] = {'K', 'V', 'L', 'M', 'A', 'C', 'H', 0x1A};

constexpr std::uint8_t kFlagDevicePresent = 0x01;
constexpr std::uint8_t kFlagFallbackReadable = 0x02;
constexpr std::uint8_t kFlagTextWritten = 0x04;
constexpr std::uint8_t kKnownFlags = kFlagDevicePresent | kFlagFallbackReadable | kFlagTextWritten;

// The longest text a WriteBrandingText can store: the data area less its NUL.
constexpr std::size_t kMaxText = 2047;
constexpr std::uint8_t kLastSuccessStatus = 100;
constexpr std::string_view kArgon2idPrefix = "$argon2id$";

void PutU16(std::vector<std::uint8_t>& out, std::uint16_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void PutString(std::vector<std::uint8_t>& out, const std::string& s)
{
    PutU16(out, static_cast<std::uint16_t>(s.size()));
    out.insert(out.end(), s.begin(), s.end());
}

std::uint32_t GetU32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Reads the payload field by field; the first failure stops it and names the field.
class Reader
{
public:
    Reader(const std::uint8_t* p, std::size_t n) : p_(p), n_(n) {}

    bool Byte(std::uint8_t& v, const char* field)
    {
        if (!Need(1, field))
            return false;
        v = p_[at_++];
        return true;
    }

    bool Bytes(std::uint8_t* out, std::size_t count, const char* field)
    {
        if (!Need(count, field))
            return false;
        std::memcpy(out, p_ + at_, count);
        at_ += count;
        return true;
    }

    bool String(std::string& s, std::size_t max, const char* field)
    {
        if (!Need(2, field))
            return false;
        const std::size_t len = p_[at_] | static_cast<std::size_t>(p_[at_ + 1]) << 8;
        at_ += 2;
        if (len > max)
            return Fail(std::string(field) + " too long (" + std::to_string(len) + " bytes)");
        if (!Need(len, field))
            return false;
        s.assign(reinterpret_cast<const char*>(p_ + at_), len);
        at_ += len;
        if (s.find('\0') != std::string::npos)
            return Fail(std::string(field) + " holds a NUL");
        return true;
    }

    bool Fail(const std::string& why)
    {
        if (error_.empty())
            error_ = "bad field: " + why;
        return false;
    }

    bool AtEnd() const { return at_ == n_; }
    const std::string& Error() const { return error_; }

private:
    bool Need(std::size_t count, const char* field)
    {
        if (n_ - at_ < count)
            return Fail(std::string(field) + " runs past the payload");
        return true;
    }

    const std::uint8_t* p_;
    std::size_t n_;
    std::size_t at_ = 0;
    std::string error_;
};

bool ValidHash(const std::string& hash)
{
    return hash.size() < crypto_pwhash_STRBYTES &&
           hash.compare(0, kArgon2idPrefix.size(), kArgon2idPrefix) == 0;
}
} // namespace

std::array<std::uint8_t, kImageChecksumSize> Checksum(const std::uint8_t* bytes, std::size_t size)
{
    std::array<std::uint8_t, kImageChecksumSize> sum{};
    crypto_generichash(sum.data(), sum.size(), bytes, size, nullptr, 0);
    return sum;
}

std::vector<std::uint8_t> SerializeImage(const MachineState& state)
{
    std::vector<std::uint8_t> payload;
    payload.push_back(state.brandingStatus);
    payload.push_back(state.passwordMode);
    payload.push_back(state.machineType);
    payload.push_back(state.powerLossSupport);
    std::uint8_t flags = 0;
    if (state.devicePresent)
        flags |= kFlagDevicePresent;
    if (state.fallbackReadable)
        flags |= kFlagFallbackReadable;
    if (state.textWritten)
        flags |= kFlagTextWritten;
    payload.push_back(flags);
    payload.push_back(0); // reserved
    if (state.fallbackReadable)
        payload.insert(payload.end(), state.fallbackEncoded.begin(), state.fallbackEncoded.end());
    else
        payload.insert(payload.end(), 12, 0);
    PutString(payload, state.fallbackHash);
    PutString(payload, state.passwordHash);
    PutString(payload, state.textWritten ? state.brandingText : std::string());
    payload.push_back(static_cast<std::uint8_t>(state.faults.size()));
    for (const auto& f : state.faults)
    {
        payload.push_back(static_cast<std::uint8_t>(f.kind));
        payload.push_back(f.status);
    }

    std::vector<std::uint8_t> image(kMagic, kMagic + sizeof kMagic);
    PutU32(image, kImageVersion);
    PutU32(image, static_cast<std::uint32_t>(payload.size()));
    image.insert(image.end(), payload.begin(), payload.end());
    const auto sum = Checksum(image.data(), image.size());
    image.insert(image.end(), sum.begin(), sum.end());
    return image;
}

kvl::Result<> ParseImage(const std::vector<std::uint8_t>& bytes, MachineState& state)
{
    return ParseImage(bytes.data(), bytes.size(), state);
}

kvl::Result<> ParseImage(const std::uint8_t* bytes, std::size_t size, MachineState& state)
{
    if (size == 0)
        return kvl::Failure("empty file");
    if (size < sizeof kMagic || std::memcmp(bytes, kMagic, sizeof kMagic) != 0)
        return kvl::Failure(size < sizeof kMagic && std::memcmp(bytes, kMagic, size) == 0
                                ? "truncated (" + std::to_string(size) + " bytes)"
                                : "not a machine image (bad magic)");
    if (size < kImageHeaderSize)
        return kvl::Failure("truncated (" + std::to_string(size) + " bytes)");
    const std::uint32_t version = GetU32(bytes + 8);
    if (version != kImageVersion)
        return kvl::Failure("unknown image version " + std::to_string(version) +
                            " (this machine reads " + std::to_string(kImageVersion) + ")");
    const std::uint32_t payloadSize = GetU32(bytes + 12);
    if (payloadSize > kImageMaxSize)
        return kvl::Failure("bad payload length " + std::to_string(payloadSize));
    const std::size_t expected = kImageHeaderSize + payloadSize + kImageChecksumSize;
    if (size != expected)
        return kvl::Failure((size < expected ? "truncated (" : "trailing bytes (") +
                            std::to_string(size) + " bytes, expected " + std::to_string(expected) +
                            ")");
    const auto sum = Checksum(bytes, kImageHeaderSize + payloadSize);
    if (sodium_memcmp(sum.data(), bytes + kImageHeaderSize + payloadSize, sum.size()) != 0)
        return kvl::Failure("checksum mismatch");

    MachineState s;
    Reader r(bytes + kImageHeaderSize, payloadSize);
    std::uint8_t flags = 0, reserved = 0, faultCount = 0;
    bool ok =
        r.Byte(s.brandingStatus, "branding status") && r.Byte(s.passwordMode, "password mode") &&
        r.Byte(s.machineType, "machine type") && r.Byte(s.powerLossSupport, "power-loss support") &&
        r.Byte(flags, "flags") && r.Byte(reserved, "reserved") &&
        r.Bytes(s.fallbackEncoded.data(), s.fallbackEncoded.size(), "fall-back password") &&
        r.String(s.fallbackHash, crypto_pwhash_STRBYTES, "fall-back hash") &&
        r.String(s.passwordHash, crypto_pwhash_STRBYTES, "password hash") &&
        r.String(s.brandingText, kMaxText, "branding text") && r.Byte(faultCount, "fault count");
    if (ok && (flags & ~kKnownFlags) != 0)
        ok = r.Fail("unknown flags");
    if (ok && reserved != 0)
        ok = r.Fail("reserved byte not 0");
    s.devicePresent = flags & kFlagDevicePresent;
    s.fallbackReadable = flags & kFlagFallbackReadable;
    s.textWritten = flags & kFlagTextWritten;
    if (ok && s.fallbackReadable)
    {
        for (std::size_t i = 0; i < s.fallbackEncoded.size() && ok; ++i)
        {
            const char digit = DecodeFallbackByte(i, s.fallbackEncoded[i]);
            if (digit < '0' || digit > '9')
                ok = r.Fail("fall-back password is not 12 digits");
        }
    }
    if (ok && !s.fallbackReadable)
        for (auto b : s.fallbackEncoded)
            if (b != 0)
                ok = r.Fail("fall-back password kept after it was withdrawn");
    if (ok && !ValidHash(s.fallbackHash))
        ok = r.Fail("fall-back hash is not an Argon2id hash");
    if (ok && !s.passwordHash.empty() && !ValidHash(s.passwordHash))
        ok = r.Fail("password hash is not an Argon2id hash");
    if (ok && !s.textWritten && !s.brandingText.empty())
        ok = r.Fail("branding text without its flag");
    if (ok && faultCount > kRequestKindCount)
        ok = r.Fail("too many faults");
    for (unsigned i = 0; ok && i < faultCount; ++i)
    {
        std::uint8_t kind = 0, status = 0;
        ok = r.Byte(kind, "fault") && r.Byte(status, "fault");
        if (ok && kind >= kRequestKindCount)
            ok = r.Fail("fault for an unknown request");
        if (ok && s.FaultFor(static_cast<RequestKind>(kind)) != 0)
            ok = r.Fail("two faults for one request");
        if (ok && status <= kLastSuccessStatus)
            ok = r.Fail("fault status is not a failure");
        if (ok)
            s.faults.push_back(Fault{static_cast<RequestKind>(kind), status});
    }
    if (ok && !r.AtEnd())
        ok = r.Fail("bytes after the last field");
    if (!ok)
        return kvl::Failure(r.Error());
    state = std::move(s);
    return {};
}
} // namespace machine
