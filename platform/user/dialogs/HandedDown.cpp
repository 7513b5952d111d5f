// What the dialogs wing hands down to the windows wing as the library loads: the object the layer
// attaches to a control the program has no object for, and the message box of CWnd::MessageBox.
#include "platform/user/dialogs/Button.h"
#include "platform/user/dialogs/ComboBox.h"
#include "platform/user/dialogs/Edit.h"
#include "platform/user/dialogs/MessageBox.h"
#include "platform/user/dialogs/Static.h"
#include "platform/user/windows/UpperWings.h"

namespace
{
std::unique_ptr<CWnd> ControlObject(platform::WindowClass cls)
{
    switch (cls)
    {
    case platform::WindowClass::Button:
        return std::make_unique<CButton>();
    case platform::WindowClass::Edit:
        return std::make_unique<CEdit>();
    case platform::WindowClass::Static:
        return std::make_unique<CStatic>();
    case platform::WindowClass::ComboBox:
        return std::make_unique<CComboBox>();
    default:
        return nullptr; // a plain CWnd
    }
}

struct HandDown
{
    HandDown()
    {
        platform::SetLayerObjectMaker(&ControlObject);
        platform::SetMessageBoxShower(&platform::ShowMessageBox);
    }
} const handDown;
} // namespace
