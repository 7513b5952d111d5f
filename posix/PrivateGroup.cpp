#include "posix/PrivateGroup.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <string>

namespace kvl
{
bool IsOwnPrivateGroup(gid_t group)
{
    const passwd* user = getpwuid(geteuid());
    if (user == nullptr || user->pw_gid != group)
        return false;
    const std::string name = user->pw_name;
    const ::group* entry = getgrgid(group);
    return entry != nullptr && name == entry->gr_name &&
           (entry->gr_mem == nullptr || entry->gr_mem[0] == nullptr);
}
} // namespace kvl
