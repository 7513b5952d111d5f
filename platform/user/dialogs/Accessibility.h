// What a screen reader reads. The toolkit names most controls itself (a button by its text, a
// window by its caption); the layer adds what the dialog manager's accessibility gives on the
// original system (a control without text of its own is named by the static text before it in
// the template) and what the program has to say where a window cannot (owner-drawn entries
// without strings, a window whose content is a picture), as a dynamic annotation would.
#pragma once

#include "platform/user/base/UserTypes.h"

#include <vector>

class QWidget;

// The text a screen reader reads for a window that draws its content as a picture: its lines,
// top to bottom, separated by CR LF. An empty text takes it away. FALSE for a handle that is not
// a live window.
BOOL SetWindowAccessibleText(HWND hwnd, LPCSTR text);

namespace platform
{
// Inside the layer: puts the layer's accessible interfaces ahead of the toolkit's own (the one
// installed last is asked first, and the application object installs the toolkit's). Called
// whenever the layer makes a window.
void InstallAccessibility();
// Names each control without text of its own (edit, combo box) by the nearest static text before
// it in the template, without the mnemonic's '&', and makes that static its label. `created`
// holds the widget of each template item.
void NameControlsByLabels(const DialogTemplate& tpl, const std::vector<QWidget*>& created);
// Widget properties the interfaces read: the window's picture text, and the name of an
// owner-drawn list's selection field while nothing is selected.
inline constexpr const char* kAccessibleTextProperty = "kvlAccessibleText";
inline constexpr const char* kNoSelectionNameProperty = "kvlNoSelectionName";
} // namespace platform
