// Dialog templates of the layer's tests (ids from 9000 on, so they never meet the program's).
#pragma once

#include "platform/user/base/DialogTemplate.h"

namespace kvltest
{
enum : UINT
{
    kFormDialog = 9001,   // two edits, radio group, check box, OK/Cancel
    kNestedDialog = 9002, // a button that opens kSimpleDialog
    kSimpleDialog = 9003, // one OK button, close box
    kPageTemplate = 9004, // a property page
    kNoDefaultDialog = 9005,
    kVisibleDialog = 9006,    // a line of text; visible from creation, caption, system menu
    kHiddenTextDialog = 9007, // the same, shown by the program
    kLabelledDialog = 9008    // controls named by the static text before them, or not
};
// Registers the templates above (once).
void RegisterTestTemplates();
} // namespace kvltest
