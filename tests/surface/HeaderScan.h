// What the platform's public headers declare, read from the headers themselves, and the check of
// platform/SURFACE.md against it.
//
// The scanner reads the project's own header style (what clang-format gives, no macros that open
// or close scopes): it knows comments, string literals, preprocessor lines, namespaces, classes,
// enums, templates, function bodies and initialisers, and takes from each declaration the one name
// it declares. What it reports for a header:
//   - every name at namespace scope: class, struct, union, enum, typedef and using alias,
//     function (an operator too, a friend function defined in a class included), variable and
//     constant, and each enumerator of an enum that is not scoped;
//   - every public or protected member function of a class, and the public or protected classes,
//     enums and aliases nested in it (a constructor, a destructor and a deleted function do not
//     count: they are the class's, not calls of their own);
//   - every macro the header defines.
// Names are qualified as the program writes them: `platform::AnsiToUtf8`, `CWnd::SetWindowText`,
// `CString::operator+=`. A forward declaration, an anonymous namespace, a private member and a data
// member are not reported, and neither is a function-like macro invoked at the start of a
// declaration (DECLARE_MESSAGE_MAP()) or an empty macro used as a marker (afx_msg).
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace surface
{
struct Declared
{
    std::string name;
    int line = 0;
};

// Every header's declarations; headers maps a header's path to its text. Empty macros defined in
// any of them (afx_msg) are markers in all of them.
std::map<std::string, std::vector<Declared>>
ScanHeaders(const std::map<std::string, std::string>& headers);

// One header alone.
std::vector<Declared> ScanHeader(const std::string& text);

// A row of the surface page: a name listed under a header's heading.
struct Listed
{
    std::string header;
    std::string name;
    int line = 0;
};

struct Page
{
    std::vector<Listed> rows;
    std::vector<std::string> problems; // the page's own faults (a row outside any header's section)
};

// Reads the page: a level-three heading that is one path in backticks opens that header's section
// (`### \`platform/kernel/Text.h\``), a level-two heading closes it, and each table row whose
// first cell is one name in backticks lists that name.
Page ReadPage(const std::string& text);

// Compares the page with the declarations, both ways, and says each difference in a line naming
// the call and its header: a declaration the page does not list, a row that names nothing its
// header declares (with where it is declared, when another header does), a name listed twice, a
// heading for a header that is not public. `pageName` is how the messages name the page.
std::vector<std::string> Compare(const std::map<std::string, std::vector<Declared>>& declared,
                                 const Page& page, const std::string& pageName);
} // namespace surface
