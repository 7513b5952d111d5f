// How the platform and the machine report a failure: one small value, a Failure (a code and a
// message a person can read), and Result, what a call that can fail returns (its value, or the
// Failure). A caller that knows more adds its context in front of the message:
//
//     if (auto opened = OpenPlainFile(path, O_RDONLY, 0); !opened)
//         return opened.Error().Within("machine image " + path + ": ");
//
// The code is the errno value of the system call that failed (ENOENT for a missing file), or 0
// when no system call gave one (a file too large, a folder of another user): a caller that acts
// on the cause asks the code, never the errno left behind after the message was written.
#pragma once

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

namespace kvl
{
class Failure
{
public:
    explicit Failure(std::string message, int code = 0) : message_(std::move(message)), code_(code)
    {
    }

    // "`what`: <the system's text for `code`>", with that code (errno by default).
    static Failure FromErrno(std::string_view what, int code = errno)
    {
        std::string message(what);
        if (!message.empty())
            message += ": ";
        return Failure(message + std::strerror(code), code);
    }

    // The errno value of the system call that failed; 0 when none did.
    int Code() const noexcept { return code_; }
    const std::string& Message() const noexcept { return message_; }

    // Puts `context` in front of the message ("profile /x: " + "cannot write ..."); the code
    // stays.
    Failure& Within(std::string_view context) &
    {
        message_.insert(0, context);
        return *this;
    }
    Failure&& Within(std::string_view context) &&
    {
        message_.insert(0, context);
        return std::move(*this);
    }

private:
    std::string message_;
    int code_ = 0;
};

// The value of a call that succeeded, or the Failure of one that did not. Result<> is the result
// of a call that gives nothing back but may fail.
template <typename T = void> class [[nodiscard]] Result
{
    static_assert(!std::is_same_v<std::decay_t<T>, Failure>, "a Failure is not a value");

public:
    Result(T value) : held_(std::in_place_index<0>, std::move(value)) {}
    Result(Failure failure) : held_(std::in_place_index<1>, std::move(failure)) {}

    bool Ok() const noexcept { return held_.index() == 0; }
    explicit operator bool() const noexcept { return Ok(); }

    // Only when Ok().
    T& Value() & { return std::get<0>(held_); }
    const T& Value() const& { return std::get<0>(held_); }
    T&& Value() && { return std::get<0>(std::move(held_)); }
    T& operator*() & { return Value(); }
    const T& operator*() const& { return Value(); }
    T* operator->() { return &Value(); }
    const T* operator->() const { return &Value(); }

    // Only when !Ok().
    Failure& Error() & { return std::get<1>(held_); }
    const Failure& Error() const& { return std::get<1>(held_); }
    Failure&& Error() && { return std::get<1>(std::move(held_)); }

    // Puts `context` in front of the failure's message, if there is one.
    Result& Within(std::string_view context) &
    {
        if (!Ok())
            Error().Within(context);
        return *this;
    }
    Result&& Within(std::string_view context) &&
    {
        if (!Ok())
            Error().Within(context);
        return std::move(*this);
    }

private:
    std::variant<T, Failure> held_;
};

template <> class [[nodiscard]] Result<void>
{
public:
    Result() = default;
    Result(Failure failure) : failure_(std::move(failure)) {}

    bool Ok() const noexcept { return !failure_.has_value(); }
    explicit operator bool() const noexcept { return Ok(); }

    // Only when !Ok().
    Failure& Error() & { return *failure_; }
    const Failure& Error() const& { return *failure_; }
    Failure&& Error() && { return std::move(*failure_); }

    Result& Within(std::string_view context) &
    {
        if (failure_)
            failure_->Within(context);
        return *this;
    }
    Result&& Within(std::string_view context) &&
    {
        if (failure_)
            failure_->Within(context);
        return std::move(*this);
    }

private:
    std::optional<Failure> failure_;
};
} // namespace kvl
