// The header scanner and the page check on small headers and pages of the project's style.
#include "HeaderScan.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace
{
// Reduces the scan of one header to its names, in the order ScanHeader returns them. The line
// numbers are dropped here; the page tests below check them through the text of the messages.
std::vector<std::string> Names(const std::string& header)
{
    std::vector<std::string> names;
    for (const surface::Declared& d : surface::ScanHeader(header))
        names.push_back(d.name);
    return names;
}

// One row of the table: a header's text and the names the scan of it must give. A new case needs
// only a new entry in kCases.
struct ScanCase
{
    // Labels the case in failure messages and, through PrintTo, wherever the test framework prints
    // the parameter.
    const char* what;
    const char* header;
    // Compared in order and in full, so a missing name, an extra one or a swapped pair fails the
    // case. A class comes before its members and a plain enum before its enumerators, as in
    // `Colour`, `Red`.
    std::vector<std::string> names;
};

// The test framework finds this overload by argument-dependent lookup, so it has to stay in the
// namespace of ScanCase. Without it a parameter would be printed as raw bytes.
void PrintTo(const ScanCase& c, std::ostream* os)
{
    *os << c.what;
}

// Holds no state of its own; it only carries the parameter that GetParam() returns.
class HeaderScanCases : public ::testing::TestWithParam<ScanCase>
{
};

TEST_P(HeaderScanCases, DeclaresWhatTheHeaderDeclares)
{
    EXPECT_THAT(Names(GetParam().header), ElementsAreArray(GetParam().names)) << GetParam().what;
}

// Each header mixes what must be reported with what must not, and an omission is tested by its
// absence from the list. In the CString case the constructors, the destructor, the deleted
// operator=, m_public, Secret and s_ are left out, while the friend appears as plain `operator+`
// because it belongs to the enclosing scope. Some text is there to mislead a scanner that counts
// braces or splits at commas: the string "}{", the initialiser `n_{1} {}` before an empty body,
// and `Make(1, 2)` inside an enumerator's value.
const ScanCase kCases[] = {
    {"functions, comments and strings",
     "// BOOL NotThis(int);\n/* void NorThis(); */\n#pragma once\n#include \"x.h\"\n"
     "BOOL CharToOemA(LPCSTR source, LPSTR destination);\n"
     "inline const char* Brace() { return \"}{\"; }\n",
     {"CharToOemA", "Brace"}},
    {"macros, also continued and conditional; empty markers vanish",
     "#define afx_msg\n#define RGB(r, g, b) \\\n    ((r) | (g))\n#ifndef TRUE\n#define TRUE "
     "1\n#endif\n"
     "struct C\n{\n    afx_msg void OnPaint();\n};\n",
     {"afx_msg", "RGB", "TRUE", "C", "C::OnPaint"}},
    {"namespaces, nested and anonymous; extern \"C\"",
     "namespace platform\n{\nstd::string AnsiToUtf8(const std::string& ansi);\nnamespace inner\n{\n"
     "int Deep();\n}\n}\nnamespace\n{\nint Hidden();\n}\nextern \"C\"\n{\nint Plain(void);\n}\n",
     {"platform::AnsiToUtf8", "platform::inner::Deep", "Plain"}},
    {"a class: access, constructors, deleted copies, operators, friends, data members",
     "class CString\n{\npublic:\n    CString();\n    explicit CString(const char* s) : s_(s ? s : "
     "\"\"), n_{1} {}\n"
     "    ~CString();\n    CString(const CString&) = delete;\n    CString& operator=(const "
     "CString&) = delete;\n"
     "    CString& operator+=(char ch)\n    {\n        s_ += ch;\n        return *this;\n    }\n"
     "    char operator[](int index) const { return 0; }\n    operator const char*() const { "
     "return nullptr; }\n"
     "    friend CString operator+(const CString& a, char b) { return a; }\n"
     "    int GetLength() const;\n    int m_public = 0;\nprotected:\n    virtual void OnOK();\n"
     "private:\n    void Secret();\n    std::string s_;\n};\n",
     {"CString", "CString::operator+=", "CString::operator[]", "CString::operator const char*",
      "operator+", "CString::GetLength", "CString::OnOK"}},
    {"a struct is public; a class private until it says otherwise; nested types",
     "struct POINT\n{\n    LONG x;\n    LONG y;\n};\nclass CWnd : public CCmdTarget\n{\n    void "
     "Hidden();\n"
     "    DECLARE_MESSAGE_MAP()\npublic:\n    DECLARE_DYNAMIC(CWnd)\n    struct Entry\n    {\n"
     "        int Get() const;\n    };\n    enum class Kind\n    {\n        A,\n        B\n    };\n"
     "    HWND m_hWnd = nullptr;\n    static CWnd* FromHandle(HWND h);\n};\n",
     {"POINT", "CWnd", "CWnd::Entry", "CWnd::Entry::Get", "CWnd::Kind", "CWnd::FromHandle"}},
    {"the toolkit's markers and sections in a class",
     "class EditWidget : public QLineEdit\n{\n    Q_OBJECT\npublic:\n    void SetText(const "
     "QString& t);\n"
     "signals:\n    void Changed();\npublic slots:\n    void Clear();\nprivate slots:\n    void "
     "Hidden();\n"
     "protected:\n    Q_DISABLE_COPY(EditWidget)\n    void paintEvent(QPaintEvent* event) "
     "override;\n};\n",
     {"EditWidget", "EditWidget::SetText", "EditWidget::Changed", "EditWidget::Clear",
      "EditWidget::paintEvent"}},
    {"forward declarations are not declarations of their own",
     "class CWnd;\nstruct HICON__;\ntypedef HICON__* HICON;\n",
     {"HICON"}},
    {"typedefs and aliases, also of functions and templates",
     "typedef LRESULT (*AFX_MSGTHUNK)(CCmdTarget* target, WPARAM wParam);\ntypedef const RECT* "
     "LPCRECT;\n"
     "using MessageObserver = std::function<void(HWND hwnd, UINT message)>;\n"
     "typedef struct\n{\n    int a;\n} RECORD;\n",
     {"AFX_MSGTHUNK", "LPCRECT", "MessageObserver", "RECORD"}},
    {"enums: a plain one's enumerators are names of the scope, a scoped one's are not",
     "enum : UINT\n{\n    kFirst = 1 << 2,\n    kSecond = Make(1, 2),\n};\nenum Colour\n{\n    "
     "Red\n};\n"
     "enum class Durability\n{\n    Durable,\n    Volatile,\n};\n",
     {"kFirst", "kSecond", "Colour", "Red", "Durability"}},
    {"variables, constants and arrays; templates; trailing returns; attributes",
     "extern int g_count;\ninline constexpr char kDialogClassName[] = \"#32770\";\n"
     "constexpr UINT kLimit{30000};\ntemplate <typename Own, typename Derive>\n"
     "auto FindInLanguage(Language language, Own own, Derive d) -> decltype(own(language))\n{\n"
     "    return own(language);\n}\n[[nodiscard]] bool Check(std::function<void(int)> f = {});\n"
     "void (*g_hook)(int);\n",
     {"g_count", "kDialogClassName", "kLimit", "FindInLanguage", "Check", "g_hook"}},
    {"a member defined outside its class is not a second declaration",
     "struct A\n{\n    int F();\n};\ninline int A::F() { return 1; }\nstatic_assert(sizeof(A) == "
     "1);\n",
     {"A", "A::F"}},
};

INSTANTIATE_TEST_SUITE_P(Headers, HeaderScanCases, ::testing::ValuesIn(kCases));

// Lines of the scanner's own report for a header pair, against a page.
std::vector<std::string> Check(const std::string& page)
{
    std::map<std::string, std::string> headers{
        {"platform/kernel/Text.h", "BOOL CharToOemA(LPCSTR s, LPSTR d);\nnamespace platform\n{\n"
                                   "bool Utf8ToAnsi(const std::string& u, std::string& a);\n"
                                   "bool Utf8ToAnsi(const char* u, std::string& a);\n}\n"},
        {"platform/kernel/Kernel.h", "BOOL CloseHandle(HANDLE h);\n"},
    };
    // The last argument is the page name that the expected messages below start with, as in
    // `SURFACE.md:20`.
    return surface::Compare(surface::ScanHeaders(headers), surface::ReadPage(page), "SURFACE.md");
}

const std::string kGoodPage =
    "# Surface\n\n| Name | What |\n|---|---|\n\n## Kernel\n\n"
    "### `platform/kernel/Kernel.h`\n\n| Name | What |\n|---|---|\n"
    "| `CloseHandle` | closes a device handle |\n\n"
    "### `platform/kernel/Text.h`\n\n| Name | What |\n|---|---|\n"
    "| `CharToOemA` | ANSI to OEM |\n| `platform::Utf8ToAnsi` | UTF-8 to ANSI |\n";

TEST(SurfacePage, APageThatListsEachDeclarationOnceUnderItsHeaderPasses)
{
    EXPECT_THAT(Check(kGoodPage), IsEmpty());
}

TEST(SurfacePage, EachDifferenceIsNamedWithItsHeader)
{
    // Takes the text by value, so kGoodPage stays intact for the other cases. Only the first match
    // is replaced; if `from` is not found, std::string::replace throws std::out_of_range, so a
    // case cannot silently run on an unchanged page.
    auto replace = [](std::string text, const std::string& from, const std::string& to)
    {
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // Must match the row in kGoodPage exactly, line end included: one case searches for it to
    // remove it, another appends it as a duplicate.
    const std::string rowOfUtf8 = "| `platform::Utf8ToAnsi` | UTF-8 to ANSI |\n";
    // Each page departs from the good one in a single way and must give a single problem. For the
    // wrong header, CharToOemA is added under Kernel.h but keeps its row under Text.h, so no
    // missing row is reported as well.
    struct Case
    {
        const char* what;
        std::string page;
        // A part of the message, not all of it; some cases leave out the page name and line in
        // front.
        std::string problem;
    } cases[] = {
        {"a dropped row", replace(kGoodPage, rowOfUtf8, ""),
         "platform/kernel/Text.h:4: `platform::Utf8ToAnsi` is declared there but SURFACE.md does "
         "not "
         "list it"},
        {"a row nothing declares", kGoodPage + "| `platform::AnsiToOem` | no such call |\n",
         "SURFACE.md:20: `platform::AnsiToOem` is listed under platform/kernel/Text.h, which does "
         "not declare it (no public header does)"},
        {"a row under the wrong header",
         replace(kGoodPage, "| `CloseHandle` | closes a device handle |\n",
                 "| `CloseHandle` | closes a device handle |\n| `CharToOemA` | ANSI to OEM |\n"),
         "`CharToOemA` is listed under platform/kernel/Kernel.h, which does not declare it "
         "(declared in platform/kernel/Text.h)"},
        {"a row twice", kGoodPage + rowOfUtf8, "`platform::Utf8ToAnsi` is listed twice"},
        {"a header that is not public",
         kGoodPage + "\n### `platform/kernel/internal/Secret.h`\n\n| `Secret` | x |\n",
         "the section platform/kernel/internal/Secret.h names no public header"},
        {"a row outside any header",
         replace(kGoodPage, "|---|---|\n\n## Kernel",
                 "|---|---|\n| `CloseHandle` | x |\n\n## Kernel"),
         "`CloseHandle` is listed outside a header's section"},
    };
    for (const Case& c : cases)
    {
        const auto problems = Check(c.page);
        // Has to be an ASSERT, since problems[0] is read next and an empty result would make that
        // undefined. It ends the whole test, so later cases do not run after a wrong count,
        // whereas a wrong text lets the loop go on.
        ASSERT_EQ(problems.size(), 1u) << c.what << ": " << ::testing::PrintToString(problems);
        EXPECT_THAT(problems[0], HasSubstr(c.problem)) << c.what;
    }
}
} // namespace
