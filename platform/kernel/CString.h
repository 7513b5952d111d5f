// CString: the class library's string of single-byte Windows-1252 ("ANSI") characters.
// Text is kept as bytes; conversion to Unicode happens only at the widget boundary.
#pragma once

#include "platform/kernel/Win32Types.h"

#include <compare>
#include <string>
#include <string_view>

class CString
{
public:
    CString() = default;
    CString(const char* text) : s_(text ? text : "") {}
    CString(const char* text, int length) : s_(text, static_cast<std::size_t>(length)) {}
    CString(const std::string& text) : s_(text) {}
    CString(std::string_view text) : s_(text) {}
    CString(char ch, int repeat = 1) : s_(static_cast<std::size_t>(repeat > 0 ? repeat : 0), ch) {}

    int GetLength() const { return static_cast<int>(s_.size()); }
    BOOL IsEmpty() const { return s_.empty(); }
    void Empty() { s_.clear(); }
    char GetAt(int index) const { return s_.at(static_cast<std::size_t>(index)); }
    void SetAt(int index, char ch) { s_.at(static_cast<std::size_t>(index)) = ch; }
    char operator[](int index) const { return GetAt(index); }
    operator const char*() const { return s_.c_str(); }

    CString& operator=(const char* text)
    {
        s_ = text ? text : "";
        return *this;
    }
    CString& operator+=(const CString& other)
    {
        s_ += other.s_;
        return *this;
    }
    CString& operator+=(const char* text)
    {
        s_ += text ? text : "";
        return *this;
    }
    CString& operator+=(char ch)
    {
        s_ += ch;
        return *this;
    }
    friend CString operator+(const CString& a, const CString& b) { return CString(a.s_ + b.s_); }
    friend CString operator+(const CString& a, const char* b)
    {
        return CString(a.s_ + (b ? b : ""));
    }
    friend CString operator+(const char* a, const CString& b)
    {
        return CString((a ? a : "") + b.s_);
    }
    friend CString operator+(const CString& a, char b) { return CString(a.s_ + b); }
    friend bool operator==(const CString& a, const CString& b) { return a.s_ == b.s_; }
    friend bool operator==(const CString& a, const char* b) { return a.s_ == (b ? b : ""); }
    friend auto operator<=>(const CString& a, const CString& b) { return a.s_ <=> b.s_; }

    CString Left(int count) const;
    CString Right(int count) const;
    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    int Find(char ch, int start = 0) const;
    int Find(const char* sub, int start = 0) const;
    // printf-style formatting, as the class library's Format.
    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Loads string `id` of the program's string table; FALSE (and empty) when it has none.
    BOOL LoadString(UINT id);

    const std::string& str() const { return s_; }
    std::string& str() { return s_; }

private:
    std::string s_;
};
