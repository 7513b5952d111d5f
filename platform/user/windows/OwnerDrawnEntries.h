#pragma once

#include "platform/user/base/UserTypes.h"

namespace platform
{
// The object of an owner-drawn control draws its entries: the combo box's class (in the dialogs
// wing above) implements this, so the widget reaches its DrawItem without knowing the class.
class OwnerDrawnEntries
{
public:
    // Fills in the entry's item data (none for the selection field, index -1) and draws it.
    virtual void DrawOwnerEntry(int index, LPDRAWITEMSTRUCT item) = 0;

protected:
    ~OwnerDrawnEntries() = default;
};
} // namespace platform
