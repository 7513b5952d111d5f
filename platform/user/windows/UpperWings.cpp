#include "platform/user/windows/internal/UpperWings.h"

#include "platform/user/windows/Wnd.h"

#include <map>
#include <optional>

namespace
{
platform::MessageBoxShower& Shower()
{
    static platform::MessageBoxShower shower = nullptr;
    return shower;
}

std::map<platform::WindowClass, platform::WindowClassProcedures>& Classes()
{
    // Never destroyed: a window that goes while the process ends (a static object's) still has
    // its class.
    static auto* classes = new std::map<platform::WindowClass, platform::WindowClassProcedures>;
    return *classes;
}

struct RegisteredApplication
{
    const void* owner = nullptr;
    std::optional<platform::ApplicationLink> link;
};

RegisteredApplication& TheApplication()
{
    static RegisteredApplication application;
    return application;
}
} // namespace

namespace platform
{
void SetMessageBoxShower(MessageBoxShower shower)
{
    Shower() = shower;
}

int ShowWindowMessageBox(CWnd* owner, LPCSTR text, LPCSTR caption, UINT type)
{
    return Shower() != nullptr ? Shower()(owner, text, caption, type) : IDCANCEL;
}

void SetWindowClassProcedures(WindowClass cls, const WindowClassProcedures& procedures)
{
    Classes()[cls] = procedures;
}

const WindowClassProcedures& ProceduresOf(WindowClass cls)
{
    static const WindowClassProcedures none;
    const auto found = Classes().find(cls);
    return found != Classes().end() ? found->second : none;
}

std::unique_ptr<CWnd> MakeLayerObject(WindowClass cls)
{
    if (const auto make = ProceduresOf(cls).makeObject)
        if (std::unique_ptr<CWnd> wnd = make())
            return wnd;
    return std::make_unique<CWnd>();
}

void SetApplicationLink(const void* owner, ApplicationLink link)
{
    TheApplication().owner = owner;
    TheApplication().link = std::move(link);
}

void ClearApplicationLink(const void* owner)
{
    if (TheApplication().owner != owner)
        return;
    TheApplication().owner = nullptr;
    TheApplication().link.reset();
}

const ApplicationLink* Application()
{
    return TheApplication().link ? &*TheApplication().link : nullptr;
}
} // namespace platform
