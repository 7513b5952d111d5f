// Inside the layer: the window classes of the controls and of the dialog frames, as the dialogs
// wing hands them down to the windows wing (HandedDown.cpp). Each control's class lives in the
// control's own file with its object: the edit in Edit.cpp, the button in Button.cpp, the static
// in Static.cpp, the combo box in ComboBox.cpp; the frames (dialog, property sheet and page,
// message box) in DialogFrame.cpp.
#pragma once

#include "platform/user/base/DialogTemplate.h"
#include "platform/user/windows/internal/UpperWings.h"

class QAbstractButton;
class QButtonGroup;
class QLabel;
class QPushButton;
class QString;
class QWidget;

namespace platform
{
// Each control class makes its widget from the template's item, as a child of `parent` (the
// frame's client area: ClientAreaOf in windows/NonClient.h); the dialog builder places it, sets
// its focus policy and tab order, and gives it its window.

// The edit (Edit.cpp).
WindowClassProcedures EditClass();
QWidget* MakeEdit(const DialogItem& item, QWidget* parent);
// The text limit of an edit control (EM_LIMITTEXT; 0: the largest).
void SetEditLimit(HWND edit, int maxChars);

// The button (Button.cpp): a push button, a check box or a group box; an automatic radio button
// alone, which the builder puts in its group.
WindowClassProcedures ButtonClass();
QWidget* MakeButton(const DialogItem& item, QWidget* parent);
QAbstractButton* MakeRadioButton(const DialogItem& item, QWidget* parent);
// A push button of the layer's own windows (a message box's, a property sheet's) as of a template.
QPushButton* MakePushButton(const QString& text, QWidget* parent, bool isDefault);
// Makes the checked button of `group` its tab stop (`tabStop`, the template's, while none is).
void RadioGroupTabStop(QButtonGroup* group, QAbstractButton* tabStop);
// A push button or a default push button (what Enter presses).
bool IsPushButton(HWND hwnd);
// Check state of a button of any object (BST_CHECKED / BST_UNCHECKED).
void SetButtonCheck(HWND button, int check);
int ButtonCheck(HWND button);

// The static (Static.cpp): text, an icon or a bitmap. A text with a mnemonic is left empty for
// the builder, which shows the mnemonic once it knows the control the mnemonic gives the focus to.
WindowClassProcedures StaticClass();
QLabel* MakeStatic(const DialogItem& item, QWidget* parent);
bool HasMnemonicText(const DialogItem& item);

// The combo box (ComboBox.cpp); `droppedHeight` is the template's height in pixels: the
// selection field and the dropped list.
WindowClassProcedures ComboBoxClass();
QWidget* MakeComboBox(const DialogItem& item, QWidget* parent, int droppedHeight);

// The frames (DialogFrame.cpp).
// A dialog, a property sheet, a message box.
WindowClassProcedures DialogFrameClass();
WindowClassProcedures PageClass();

// What every control does with a message its own class leaves alone: it paints all of what is
// invalid of itself (what the program drew into it there goes, the control's background takes
// its place), and the rest as every window.
LRESULT ControlWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
} // namespace platform
