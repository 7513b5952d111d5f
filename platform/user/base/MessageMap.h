// Message maps: a class lists the messages and control notifications it handles, one handler
// each; a message that a class does not list is looked up in its base class's map, and so on to
// the root. A message that no map lists gets the window's default processing.
//
// Each entry carries a small function that unpacks wParam and lParam into the handler's own
// arguments, so a handler keeps the argument list the original class library gives it.
#pragma once

#include "platform/user/base/UserTypes.h"

class CCmdTarget;

typedef LRESULT (*AFX_MSGTHUNK)(CCmdTarget* target, WPARAM wParam, LPARAM lParam);

struct AFX_MSGMAP_ENTRY
{
    UINT nMessage; // WM_*; 0 ends the table
    UINT nCode;    // WM_COMMAND: the notification code (0 for commands and BN_CLICKED)
    UINT nID;      // WM_COMMAND: first control or command id
    UINT nLastID;  // WM_COMMAND: last id of the range
    AFX_MSGTHUNK pfn;
};

struct AFX_MSGMAP
{
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// The class record behind DECLARE_DYNAMIC: a name and the base class's record.
struct CRuntimeClass
{
    const char* m_lpszClassName;
    const CRuntimeClass* m_pBaseClass;
    BOOL IsDerivedFrom(const CRuntimeClass* base) const;
};

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

#define DECLARE_DYNAMIC(class_name)                                                                \
public:                                                                                            \
    static const CRuntimeClass class##class_name;                                                  \
    const CRuntimeClass* GetRuntimeClass() const override;

#define IMPLEMENT_DYNAMIC(class_name, base_class_name)                                             \
    const CRuntimeClass class_name::class##class_name = {#class_name,                              \
                                                         RUNTIME_CLASS(base_class_name)};          \
    const CRuntimeClass* class_name::GetRuntimeClass() const                                       \
    {                                                                                              \
        return RUNTIME_CLASS(class_name);                                                          \
    }

class CObject
{
public:
    static const CRuntimeClass classCObject;
    virtual ~CObject() = default;
    virtual const CRuntimeClass* GetRuntimeClass() const;
    BOOL IsKindOf(const CRuntimeClass* cls) const;
};

// The root of every class that receives messages or commands (windows and the application).
class CCmdTarget : public CObject
{
    DECLARE_DYNAMIC(CCmdTarget)
public:
    // The entry for a message in this object's map or a base map, or nullptr.
    const AFX_MSGMAP_ENTRY* FindMessageEntry(UINT message, UINT code, UINT id) const;
    // Runs the mapped handler for a command (WM_COMMAND id and notification), if any.
    BOOL OnCmdMsg(UINT id, UINT code, WPARAM wParam, LPARAM lParam);

protected:
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;
};

#define DECLARE_MESSAGE_MAP()                                                                      \
protected:                                                                                         \
    static const AFX_MSGMAP* GetThisMessageMap();                                                  \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                     \
    const AFX_MSGMAP* theClass::GetMessageMap() const                                              \
    {                                                                                              \
        return GetThisMessageMap();                                                                \
    }                                                                                              \
    const AFX_MSGMAP* theClass::GetThisMessageMap()                                                \
    {                                                                                              \
        using ThisClass [[maybe_unused]] = theClass;                                               \
        using TheBaseClass = baseClass;                                                            \
        static const AFX_MSGMAP_ENTRY messageEntries[] = {

#define END_MESSAGE_MAP()                                                                          \
    {                                                                                              \
        0, 0, 0, 0, nullptr                                                                        \
    }                                                                                              \
    }                                                                                              \
    ;                                                                                              \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &messageEntries[0]};   \
    return &messageMap;                                                                            \
    }

#define KVL_MSG_ENTRY(message, code, id, body)                                                     \
    {static_cast<UINT>(message), static_cast<UINT>(code), static_cast<UINT>(id),                   \
     static_cast<UINT>(id),                                                                        \
     [](CCmdTarget* target_, [[maybe_unused]] WPARAM wParam_,                                      \
        [[maybe_unused]] LPARAM lParam_) -> LRESULT                                                \
     {                                                                                             \
         [[maybe_unused]] ThisClass* self_ = static_cast<ThisClass*>(target_);                     \
         body                                                                                      \
     }},

// Commands and control notifications (WM_COMMAND): handler takes no arguments.
#define ON_CONTROL(code, id, memberFxn)                                                            \
    KVL_MSG_ENTRY(WM_COMMAND, code, id, (self_->memberFxn)(); return 0;)
#define ON_COMMAND(id, memberFxn) ON_CONTROL(0, id, memberFxn)
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_DBLCLK(id, memberFxn) ON_CONTROL(CBN_DBLCLK, id, memberFxn)

// A message of the program's own (WM_USER + n): LRESULT handler(WPARAM, LPARAM).
#define ON_MESSAGE(message, memberFxn)                                                             \
    KVL_MSG_ENTRY(message, 0, 0, return (self_->memberFxn)(wParam_, lParam_);)

// Window messages with the class library's fixed handler names and arguments.
#define ON_WM_PAINT() KVL_MSG_ENTRY(WM_PAINT, 0, 0, self_->OnPaint(); return 0;)
#define ON_WM_TIMER()                                                                              \
    KVL_MSG_ENTRY(WM_TIMER, 0, 0, self_->OnTimer(static_cast<UINT>(wParam_)); return 0;)
#define ON_WM_CLOSE() KVL_MSG_ENTRY(WM_CLOSE, 0, 0, self_->OnClose(); return 0;)
#define ON_WM_DESTROY() KVL_MSG_ENTRY(WM_DESTROY, 0, 0, self_->OnDestroy(); return 0;)
// OnChar(character, repeat count, key flags = high word of the key data).
#define ON_WM_CHAR()                                                                               \
    KVL_MSG_ENTRY(WM_CHAR, 0, 0,                                                                   \
                  self_->OnChar(static_cast<UINT>(wParam_), LOWORD(lParam_), HIWORD(lParam_));     \
                  return 0;)
#define ON_WM_QUERYDRAGICON()                                                                      \
    KVL_MSG_ENTRY(WM_QUERYDRAGICON, 0, 0,                                                          \
                  return reinterpret_cast<LRESULT>(self_->OnQueryDragIcon());)
#define ON_WM_HELPINFO()                                                                           \
    KVL_MSG_ENTRY(WM_HELP, 0, 0, return self_->OnHelpInfo(reinterpret_cast<HELPINFO*>(lParam_));)
#define ON_WM_SETFOCUS()                                                                           \
    KVL_MSG_ENTRY(WM_SETFOCUS, 0, 0,                                                               \
                  self_->OnSetFocus(CWnd::FromHandle(reinterpret_cast<HWND>(wParam_)));            \
                  return 0;)
