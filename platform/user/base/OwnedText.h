// A text member of the class library's records (m_pszAppName, a page's pszTitle).
#pragma once

#include <string>

namespace platform
{
// A text member that the program assigns a pointer to (m_pszAppName = text): the layer keeps its
// own copy, so the program's buffer may go away.
class OwnedText
{
public:
    OwnedText() = default;
    OwnedText(const char* text) { *this = text; }
    OwnedText& operator=(const char* text)
    {
        set_ = text != nullptr;
        text_ = text ? text : "";
        return *this;
    }
    operator const char*() const { return set_ ? text_.c_str() : nullptr; }
    const std::string& str() const { return text_; }

private:
    std::string text_;
    bool set_ = false;
};
} // namespace platform
