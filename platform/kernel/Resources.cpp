#include "platform/kernel/Resources.h"

#include <map>
#include <mutex>
#include <string>

namespace
{
struct StringTable
{
    std::mutex lock;
    std::map<UINT, std::string> strings;
};

StringTable& Table()
{
    static StringTable table;
    return table;
}
} // namespace

namespace platform
{
void RegisterString(UINT id, const char* ansiText)
{
    std::lock_guard<std::mutex> guard(Table().lock);
    Table().strings[id] = ansiText ? ansiText : "";
}

const char* FindString(UINT id)
{
    std::lock_guard<std::mutex> guard(Table().lock);
    auto it = Table().strings.find(id);
    return it == Table().strings.end() ? nullptr : it->second.c_str();
}
} // namespace platform
