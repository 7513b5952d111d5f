// What the dialogs wing hands down to the windows wing as the library loads: the window classes
// of the dialog frames and the controls (ControlClasses.h), and the message box of
// CWnd::MessageBox.
#include "platform/user/dialogs/internal/ControlClasses.h"
#include "platform/user/dialogs/MessageBox.h"
#include "platform/user/windows/internal/UpperWings.h"

namespace
{
struct HandDown
{
    HandDown()
    {
        using platform::WindowClass;
        platform::SetWindowClassProcedures(WindowClass::Dialog, platform::DialogFrameClass());
        platform::SetWindowClassProcedures(WindowClass::Sheet, platform::DialogFrameClass());
        platform::SetWindowClassProcedures(WindowClass::MessageBox, platform::DialogFrameClass());
        platform::SetWindowClassProcedures(WindowClass::Page, platform::PageClass());
        platform::SetWindowClassProcedures(WindowClass::Button, platform::ButtonClass());
        platform::SetWindowClassProcedures(WindowClass::Edit, platform::EditClass());
        platform::SetWindowClassProcedures(WindowClass::Static, platform::StaticClass());
        platform::SetWindowClassProcedures(WindowClass::ComboBox, platform::ComboBoxClass());
        platform::SetMessageBoxShower(&platform::ShowMessageBox);
    }
} const handDown;
} // namespace
