// What a screen reader hears of the layer's windows, read through the toolkit's accessibility
// interface as the desktop's accessibility bus would carry it.
#pragma once

#include "platform/user/base/UserTypes.h"

#include <QAccessible>

#include <string>
#include <vector>

namespace kvltest
{
// One text of an object ("(no interface)" for none).
std::string Said(QAccessibleInterface* iface, QAccessible::Text kind = QAccessible::Name);
// The names of the objects this one is labelled by, comma-separated.
std::string Labels(QAccessibleInterface* iface);
// The role as a reader says it ("push button", "password text", ...); "" for a role that says
// nothing of its own (containers, pictures).
std::string RoleName(const QAccessibleInterface& iface);
// What a reader reads of a window, depth first: one line "role: name [labelled by]" per object
// that shows and says something. Names longer than `limit` are cut, ending in "...".
std::vector<std::string> Heard(HWND window, std::size_t limit = 56);
} // namespace kvltest
