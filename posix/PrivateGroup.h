// Whether a folder's group write bit lets anyone else in. Both the machine (the folder of its
// image) and the platform (the folders of the profile and the runtime files) refuse a folder
// another user may write into, and both accept the user's own private group.
#pragma once

#include <sys/types.h>

namespace kvl
{
// Whether `group` is the user's own private group (as Debian and others make one per user): the
// effective user's primary group, bearing the user's name, with no members listed. Its write
// permission reaches nobody else.
bool IsOwnPrivateGroup(gid_t group);
} // namespace kvl
