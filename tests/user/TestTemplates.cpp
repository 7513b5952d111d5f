/*
 * Describes the dialogs of the user interface tests in code and registers each under its id, so
 * that a CDialog or a property page made with that id finds its layout. The tests call the one
 * function here at their start; the first call registers everything and later ones do nothing.
 * Control ids recur across the templates with the same kind of control (1000 is an edit, 1010 a
 * combo box, 1015 a push button), and the tests address controls by these ids. Changing an id, a
 * style or the order of items can therefore change what a test sees.
 */
#include "tests/user/TestTemplates.h"

#include "platform/user/base/UserTypes.h"

#include <utility>

namespace kvltest
{
// Has to run before a dialog with one of these ids is created. Tests may run alone or in different
// orders, so each one that needs the templates calls it for itself.
void RegisterTestTemplates()
{
    // The initialiser of a function-local static runs once per process, even if several threads
    // arrive together. The lambda returns a value only because the variable needs one.
    static const bool once = []
    {
        using platform::DialogItem;
        using platform::DialogTemplate;
        // Shared by the popup templates. DS_SETFONT says that a font name and size follow in the
        // template. WS_VISIBLE and WS_SYSMENU are left out here, so a template that wants either
        // adds it.
        const DWORD popup = WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT;
        // The order of items is the tab order. The label "&Name" stands right before edit 1000, so
        // its mnemonic leads there. WS_GROUP on 1027 starts the radio group, which takes in 1028
        // and 1029 and ends at 1030, the next item with WS_GROUP; moving an item into that run
        // would change the group. There is no WS_SYSMENU, hence no close box.
        platform::RegisterDialogTemplate(DialogTemplate{
            kFormDialog,
            0,
            0,
            200,
            120,
            popup,
            0,
            "Form",
            "MS Sans Serif",
            8,
            {
                DialogItem{"STATIC", IDC_STATIC, "&Name", 7, 9, 40, 8, SS_LEFT},
                DialogItem{"EDIT", 1000, "", 50, 7, 100, 14,
                           ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
                DialogItem{"EDIT", 1001, "", 50, 25, 100, 14,
                           ES_PASSWORD | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
                DialogItem{"BUTTON", 1027, "&first", 7, 45, 80, 10,
                           BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP},
                DialogItem{"BUTTON", 1028, "&second", 7, 57, 80, 10, BS_AUTORADIOBUTTON},
                DialogItem{"BUTTON", 1029, "&third", 7, 69, 80, 10, BS_AUTORADIOBUTTON},
                DialogItem{"BUTTON", 1030, "&check", 100, 45, 80, 10,
                           BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP},
                DialogItem{"BUTTON", IDOK, "OK", 40, 100, 50, 14,
                           BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP},
                DialogItem{"BUTTON", IDCANCEL, "Cancel", 110, 100, 50, 14,
                           BS_PUSHBUTTON | WS_TABSTOP},
            }});
        // Button 1015 comes first and so is the first tab stop, while OK is the default button:
        // the two roles fall on different controls.
        platform::RegisterDialogTemplate(DialogTemplate{
            kNestedDialog,
            0,
            0,
            150,
            60,
            popup | WS_SYSMENU,
            0,
            "Outer",
            "MS Sans Serif",
            8,
            {
                DialogItem{"BUTTON", 1015, "&Open...", 7, 7, 60, 14, BS_PUSHBUTTON | WS_TABSTOP},
                DialogItem{"BUTTON", IDOK, "OK", 7, 40, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
                DialogItem{"BUTTON", IDCANCEL, "Cancel", 80, 40, 50, 14,
                           BS_PUSHBUTTON | WS_TABSTOP},
            }});
        // OK is the only control, so it is both the default button and the one that can take the
        // focus. There is no Cancel button to click.
        platform::RegisterDialogTemplate(DialogTemplate{
            kSimpleDialog,
            0,
            0,
            100,
            40,
            popup | WS_SYSMENU,
            0,
            "Inner",
            "MS Sans Serif",
            8,
            {
                DialogItem{"BUTTON", IDOK, "OK", 25, 20, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
            }});
        // A child window, not a popup, because the property sheet hosts it. Its caption serves as
        // the tab's title unless the page sets its own. The combo box height of 56 includes the
        // list that drops down, not just the closed field.
        platform::RegisterDialogTemplate(DialogTemplate{
            kPageTemplate,
            0,
            0,
            180,
            80,
            WS_CHILD | WS_CAPTION | DS_SETFONT,
            0,
            "Page",
            "MS Sans Serif",
            8,
            {
                DialogItem{"EDIT", 1000, "", 10, 10, 100, 14,
                           ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
                DialogItem{"COMBOBOX", 1010, "", 10, 30, 69, 56,
                           CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE | WS_VSCROLL | WS_TABSTOP},
            }});
        // Has no push button at all, so Enter finds no default button to press. The single edit is
        // the only tab stop.
        platform::RegisterDialogTemplate(
            DialogTemplate{kNoDefaultDialog,
                           0,
                           0,
                           100,
                           40,
                           popup,
                           0,
                           "Plain",
                           "MS Sans Serif",
                           8,
                           {
                               DialogItem{"EDIT", 1000, "", 7, 7, 80, 14, WS_BORDER | WS_TABSTOP},
                           }});
        // Sets out different relations between a control and the text near it. Edit 1000 directly
        // follows its label, 1001 follows another edit, an empty static stands between "Shade" and
        // the combo box, and 1002 follows a button. The group box spans y 82 to 122, so 1027 and
        // 1030 at y 92 lie inside it and OK at y 130 lies below. Five items share IDC_STATIC, so
        // that id does not single one out. Inserting or reordering items changes these relations.
        platform::RegisterDialogTemplate(DialogTemplate{
            kLabelledDialog,
            0,
            0,
            220,
            150,
            popup | WS_SYSMENU,
            0,
            "Labelled",
            "MS Sans Serif",
            8,
            {
                DialogItem{"STATIC", IDC_STATIC, "&Given name", 7, 9, 50, 8, SS_LEFT},
                DialogItem{"EDIT", 1000, "", 60, 7, 60, 14, WS_BORDER | WS_TABSTOP},
                DialogItem{"EDIT", 1001, "", 130, 7, 60, 14, WS_BORDER | WS_TABSTOP},
                DialogItem{"STATIC", IDC_STATIC, "Shade", 7, 27, 50, 8, SS_LEFT},
                DialogItem{"STATIC", IDC_STATIC, "", 7, 37, 10, 8, SS_LEFT},
                DialogItem{"COMBOBOX", 1010, "", 60, 25, 70, 60,
                           CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE | WS_VSCROLL | WS_TABSTOP},
                DialogItem{"BUTTON", 1015, "&Go", 140, 25, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
                DialogItem{"EDIT", 1002, "", 60, 45, 60, 14, WS_BORDER | WS_TABSTOP},
                DialogItem{"STATIC", IDC_STATIC, "Secret", 7, 65, 50, 8, SS_LEFT},
                DialogItem{"EDIT", 1003, "", 60, 63, 60, 14, ES_PASSWORD | WS_BORDER | WS_TABSTOP},
                DialogItem{"BUTTON", IDC_STATIC, "Mode", 7, 82, 200, 40, BS_GROUPBOX},
                DialogItem{"BUTTON", 1027, "&first", 15, 92, 80, 10,
                           BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP},
                DialogItem{"BUTTON", 1030, "&check", 100, 92, 80, 10,
                           BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP},
                DialogItem{"BUTTON", IDOK, "OK", 40, 130, 50, 14,
                           BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP},
                DialogItem{"BUTTON", IDCANCEL, "Cancel", 110, 130, 50, 14,
                           BS_PUSHBUTTON | WS_TABSTOP},
            }});
        // Two templates alike in everything but WS_VISIBLE: the first shows as soon as it is
        // created, the second stays hidden until the program shows it. The zero adds no style when
        // it is combined below.
        const std::pair<UINT, DWORD> waitDialogs[] = {{kVisibleDialog, WS_VISIBLE},
                                                      {kHiddenTextDialog, 0}};
        // One loop builds both, so their text, size and font cannot drift apart. Neither has a
        // button, so the code that creates such a window also has to destroy it.
        for (const auto& [id, visible] : waitDialogs)
            platform::RegisterDialogTemplate(
                DialogTemplate{id,
                               0,
                               0,
                               195,
                               56,
                               popup | WS_SYSMENU | visible,
                               0,
                               "Wait",
                               "MS Sans Serif",
                               10,
                               {
                                   DialogItem{"STATIC", IDC_STATIC, "Fingerprinting taking place",
                                              40, 20, 140, 12, SS_LEFT},
                               }});
        return true;
    }();
    (void)once;
}
} // namespace kvltest
