#include "platform/user/desktop/IniText.h"

#include <cctype>
#include <vector>

namespace platform
{
namespace
{
bool IsSection(std::string_view line, std::string_view& name)
{
    auto text = TrimIniSpace(line);
    if (text.size() < 2 || text.front() != '[')
        return false;
    auto close = text.find(']');
    if (close == std::string_view::npos)
        return false;
    name = TrimIniSpace(text.substr(1, close - 1));
    return true;
}

bool IsComment(std::string_view line)
{
    auto text = TrimIniSpace(line);
    return !text.empty() && (text.front() == ';' || text.front() == '#');
}

// Lines without their '\n'; a '\r' of CR LF text stays part of its line so that it is written
// back as it was.
struct IniLines
{
    std::vector<std::string> lines;
    bool finalNewline = false;

    explicit IniLines(const std::string& text)
    {
        std::size_t start = 0;
        while (start < text.size())
        {
            auto end = text.find('\n', start);
            if (end == std::string::npos)
            {
                lines.push_back(text.substr(start));
                return;
            }
            lines.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        finalNewline = !text.empty();
    }

    std::string Join() const
    {
        std::string out;
        for (std::size_t i = 0; i < lines.size(); ++i)
        {
            out += lines[i];
            if (i + 1 < lines.size() || finalNewline)
                out += '\n';
        }
        return out;
    }
};

// Where an entry stands: the section's header line and the entry's line (npos when absent), and
// the last line that belongs to the section (its header, an entry or a comment).
struct IniPlace
{
    std::size_t section = std::string::npos;
    std::size_t entry = std::string::npos;
    std::size_t lastOfSection = std::string::npos;
};

IniPlace Locate(const std::vector<std::string>& lines, const std::string& section,
                const std::string& entry, bool ignoreCase)
{
    IniPlace place;
    bool inside = false;
    for (std::size_t i = 0; i < lines.size(); ++i)
    {
        std::string_view name;
        if (IsSection(lines[i], name))
        {
            if (inside)
                break;
            if (SameName(name, section, ignoreCase))
            {
                inside = true;
                place.section = place.lastOfSection = i;
            }
            continue;
        }
        if (!inside || TrimIniSpace(lines[i]).empty())
            continue;
        place.lastOfSection = i;
        if (IsComment(lines[i]) || place.entry != std::string::npos)
            continue;
        std::string_view line = lines[i];
        auto equals = line.find('=');
        if (equals != std::string_view::npos &&
            SameName(TrimIniSpace(line.substr(0, equals)), entry, ignoreCase))
            place.entry = i;
    }
    return place;
}

} // namespace

std::string_view TrimIniSpace(std::string_view s)
{
    const char* space = " \t\r";
    auto first = s.find_first_not_of(space);
    if (first == std::string_view::npos)
        return {};
    auto last = s.find_last_not_of(space);
    return s.substr(first, last - first + 1);
}

bool SameName(std::string_view a, std::string_view b, bool ignoreCase)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        unsigned char x = a[i], y = b[i];
        if (ignoreCase && x < 0x80 && y < 0x80)
        {
            x = static_cast<unsigned char>(std::tolower(x));
            y = static_cast<unsigned char>(std::tolower(y));
        }
        if (x != y)
            return false;
    }
    return true;
}

std::optional<std::string> IniValue(const std::string& text, const std::string& section,
                                    const std::string& entry, bool ignoreCase)
{
    IniLines ini(text);
    auto place = Locate(ini.lines, section, entry, ignoreCase);
    if (place.entry == std::string::npos)
        return std::nullopt;
    std::string_view line = ini.lines[place.entry];
    return std::string(TrimIniSpace(line.substr(line.find('=') + 1)));
}

std::string WithIniValue(const std::string& text, const std::string& section,
                         const std::string& entry, const std::string& value, bool ignoreCase)
{
    IniLines ini(text);
    const bool crlf = text.find("\r\n") != std::string::npos;
    const std::string cr = crlf ? "\r" : "";
    auto place = Locate(ini.lines, section, entry, ignoreCase);
    if (place.entry != std::string::npos)
    {
        // Keep the key as it is spelt and spaced; only the value changes.
        std::string& line = ini.lines[place.entry];
        auto start = line.find('=') + 1;
        while (start < line.size() && (line[start] == ' ' || line[start] == '\t'))
            ++start;
        bool hadCr = !line.empty() && line.back() == '\r';
        line = line.substr(0, start) + value + (hadCr ? "\r" : "");
    }
    else if (place.section != std::string::npos)
    {
        ini.lines.insert(ini.lines.begin() + static_cast<long>(place.lastOfSection) + 1,
                         entry + "=" + value + cr);
    }
    else
    {
        ini.lines.push_back("[" + section + "]" + cr);
        ini.lines.push_back(entry + "=" + value + cr);
    }
    ini.finalNewline = ini.finalNewline || place.entry == std::string::npos;
    return ini.Join();
}
} // namespace platform
