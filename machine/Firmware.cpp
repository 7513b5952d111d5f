#include "machine/Firmware.h"

#include "machine/FallbackEncoding.h"
#include "machine/SmiBlock.h"
#include "machine/Status.h"

#include <unistd.h>

#include <cstring>

namespace machine
{
namespace
{
// A password in a block is 12 characters and its NUL; bytes after the NUL are not read.
constexpr std::size_t kPasswordWithNul = kPasswordLength + 1;

// The password field of the block in its padded form, or false when it is malformed.
bool BlockPassword(const std::uint8_t* block, std::string& padded)
{
    return NormalisePassword(reinterpret_cast<const char*>(block + kOffsetPassword),
                             kPasswordWithNul, padded);
}

std::uint8_t AnswerByte(std::uint8_t* block, std::uint8_t value)
{
    block[kOffsetData] = value;
    return kStatusSuccess;
}
} // namespace

bool IsCurrentPassword(const MachineState& state, const std::string& padded)
{
    if (!state.PasswordSet())
        return padded == kNoPassword;
    return VerifyPassword(state.passwordHash, padded);
}

bool IsFallbackPassword(const MachineState& state, const std::string& padded)
{
    if (state.fallbackReadable)
    {
        if (padded.size() != state.fallbackEncoded.size())
            return false;
        unsigned differ = 0;
        for (std::size_t i = 0; i < padded.size(); ++i)
            differ |=
                static_cast<unsigned>(EncodeFallbackDigit(i, padded[i]) ^ state.fallbackEncoded[i]);
        return differ == 0;
    }
    return VerifyPassword(state.fallbackHash, padded);
}

std::string_view TransportName(Transport transport)
{
    return transport == Transport::Device ? "device" : "ports";
}

bool IsWriteRequest(RequestKind kind)
{
    return InfoOf(kind).function == kFunctionWrite;
}

std::uint8_t DecodeBlock(const std::uint8_t* block, std::uint32_t blockSize, RequestKind& kind)
{
    if (block == nullptr || blockSize < kBlockSize)
        return kStatusBadBlock;
    if (std::memcmp(block, kBlockSignature, sizeof kBlockSignature) != 0)
        return kStatusBadSignature;
    const unsigned dataLength = block[kOffsetDataLength] | block[kOffsetDataLength + 1] << 8;
    if (dataLength != kDataSize)
        return kStatusBadBlock;
    const auto found = KindOf(block[kOffsetFunction], block[kOffsetSubFunction]);
    if (!found)
        return kStatusUnknownRequest;
    kind = *found;
    return kStatusSuccess;
}

std::uint8_t ApplyRequest(MachineState& state, RequestKind kind, std::uint8_t* block,
                          const PasswordCost& cost, bool& changed)
{
    changed = false;
    std::uint8_t* data = block + kOffsetData;
    switch (kind)
    {
    case RequestKind::ReadMachineType:
        return AnswerByte(block, state.machineType);
    case RequestKind::ReadBrandingStatus:
        return AnswerByte(block, state.brandingStatus);
    case RequestKind::ReadPasswordMode:
        return AnswerByte(block, state.passwordMode);
    case RequestKind::ReadPowerLossSupport:
        return AnswerByte(block, state.powerLossSupport);

    case RequestKind::WriteBrandingStatus:
        if (data[0] != 1)
            return kStatusValueNotAllowed;
        changed = state.brandingStatus != 1;
        state.brandingStatus = 1;
        return kStatusSuccess;

    case RequestKind::ChangePassword:
    {
        std::string current, next;
        if (!BlockPassword(block, current) ||
            !NormalisePassword(reinterpret_cast<const char*>(data), kPasswordWithNul, next))
            return kStatusValueNotAllowed;
        if (!IsCurrentPassword(state, current))
            return kStatusWrongPassword;
        if (next == current)
            return kStatusSuccess; // the prompt's check: the same password, nothing to change
        auto hash = HashPassword(next, cost);
        if (!hash)
            return kStatusWriteFailed;
        state.passwordHash = std::move(*hash);
        changed = true;
        return kStatusSuccess;
    }

    case RequestKind::WritePasswordMode:
    {
        std::string password;
        if (!BlockPassword(block, password))
            return kStatusValueNotAllowed;
        if (!IsCurrentPassword(state, password))
            return kStatusWrongPassword;
        const std::uint8_t mode = data[0];
        if (mode > 2 || (mode == 2 && state.powerLossSupport != 1))
            return kStatusValueNotAllowed;
        changed = state.passwordMode != mode;
        state.passwordMode = mode;
        return kStatusSuccess;
    }

    case RequestKind::ReadBrandingText:
    {
        if (!state.textWritten && state.fallbackReadable)
        {
            std::memcpy(data, state.fallbackEncoded.data(), state.fallbackEncoded.size());
            data[state.fallbackEncoded.size()] = 0;
            return kStatusSuccess;
        }
        // The stored text is at most 2047 bytes (the image refuses longer), so with its NUL it
        // stays inside the data area.
        const std::size_t n = std::min(state.brandingText.size(), kDataSize - 1);
        std::memcpy(data, state.brandingText.data(), n);
        data[n] = 0;
        return kStatusSuccess;
    }

    case RequestKind::WriteBrandingText:
    {
        const void* nul = std::memchr(data, 0, kDataSize);
        if (nul == nullptr)
            return kStatusValueNotAllowed;
        if (state.Branded())
        {
            // Before the first branding any password is taken; once branded, the current one.
            std::string password;
            if (!BlockPassword(block, password))
                return kStatusValueNotAllowed;
            if (!IsCurrentPassword(state, password))
                return kStatusWrongPassword;
        }
        state.brandingText.assign(reinterpret_cast<const char*>(data),
                                  static_cast<const std::uint8_t*>(nul) - data);
        state.textWritten = true;
        // The fall-back password is shown once, during the first branding; from now on only its
        // hash remains.
        state.fallbackReadable = false;
        state.fallbackEncoded.fill(0);
        changed = true;
        return kStatusSuccess;
    }
    }
    return kStatusUnknownRequest;
}

Firmware::Firmware(ImageStore& store, Journal* journal) : Firmware(store, journal, Options{}) {}

Firmware::Firmware(ImageStore& store, Journal* journal, Options options)
    : store_(store), journal_(journal), options_(options)
{
}

std::string Firmware::LastError() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return lastError_;
}

namespace
{
JournalEntry Entry(Transport transport, std::string_view request, std::uint8_t function,
                   std::uint8_t subFunction, std::uint8_t status)
{
    return JournalEntry{Journal::Now(),
                        static_cast<long>(getpid()),
                        std::string(TransportName(transport)),
                        std::string(request),
                        function,
                        subFunction,
                        status};
}

std::uint8_t StatusOf(ImageStore::Outcome outcome, std::uint8_t status)
{
    switch (outcome)
    {
    case ImageStore::Outcome::Ok:
        return status;
    case ImageStore::Outcome::Unusable:
        return kStatusImageUnusable;
    case ImageStore::Outcome::WriteFailed:
        return kStatusWriteFailed;
    }
    return kStatusImageUnusable;
}
} // namespace

void Firmware::Trim()
{
    // Best effort: a trim that fails leaves the whole journal, to be trimmed at the next append.
    static_cast<void>(store_.WithLock(true, [&] { static_cast<void>(journal_->Trim()); }));
}

void Firmware::Record(Transport transport, std::string_view request, std::uint8_t function,
                      std::uint8_t subFunction, std::uint8_t status)
{
    if (journal_ == nullptr)
        return;
    bool full = false;
    static_cast<void>(store_.WithLock(
        false, [&]
        { full = journal_->Append(Entry(transport, request, function, subFunction, status)); }));
    if (full)
        Trim();
}

std::uint8_t Firmware::Run(RequestKind kind, std::uint8_t* block, Transport transport)
{
    std::string error;
    std::uint8_t status = kStatusSuccess;
    bool full = false;
    // The line is journaled while the request's own lock is still held: the journal needs no
    // lock of its own (Journal.h).
    const auto journal = [&](ImageStore::Outcome outcome)
    {
        if (journal_ != nullptr)
            full = journal_->Append(Entry(transport, InfoOf(kind).name, block[kOffsetFunction],
                                          block[kOffsetSubFunction], StatusOf(outcome, status)));
    };
    ImageStore::Outcome outcome;
    if (IsWriteRequest(kind))
    {
        outcome = store_.Update(
            [&](MachineState& state)
            {
                if (const std::uint8_t fault = state.FaultFor(kind))
                {
                    status = fault;
                    return false;
                }
                bool changed = false;
                status = ApplyRequest(state, kind, block, options_.cost, changed);
                return status == kStatusSuccess && changed;
            },
            error, journal);
    }
    else
    {
        MachineState state;
        outcome = store_.Read(state, error,
                              [&](ImageStore::Outcome read)
                              {
                                  if (read == ImageStore::Outcome::Ok)
                                  {
                                      if (const std::uint8_t fault = state.FaultFor(kind))
                                          status = fault;
                                      else
                                      {
                                          bool changed = false;
                                          status = ApplyRequest(state, kind, block, options_.cost,
                                                                changed);
                                      }
                                  }
                                  journal(read);
                              });
    }
    if (full)
        Trim();
    std::lock_guard<std::mutex> guard(lock_);
    lastError_ = error;
    return StatusOf(outcome, status);
}

std::uint8_t Firmware::HandleBlock(std::uint8_t* block, std::uint32_t blockSize,
                                   Transport transport)
{
    RequestKind kind{};
    const std::uint8_t status = DecodeBlock(block, blockSize, kind);
    if (status == kStatusSuccess)
        return Run(kind, block, transport);
    // The block's codes are journaled only when the block could be read at all.
    const bool readable = block != nullptr && blockSize >= kBlockSize;
    Record(transport, "unknown", readable ? block[kOffsetFunction] : 0,
           readable ? block[kOffsetSubFunction] : 0, status);
    return status;
}

std::uint8_t Firmware::HandleCommand(std::uint8_t command, std::uint8_t value, Transport transport)
{
    const std::uint8_t status =
        command == kCommandProgress ? kStatusSuccess : kStatusUnknownRequest;
    Record(transport, "command", command, value, status);
    return status;
}
} // namespace machine
