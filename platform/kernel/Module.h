// Extension modules: a shared library that is part of the class library's world registers
// itself when it is attached to a process, so that the class library knows it for as long as
// it stays loaded.
#pragma once

#include "platform/kernel/Win32Types.h"

// A module's instance handle (its load address here), as the windows layer declares it too.
typedef HANDLE HINSTANCE;

// The reason codes of a library's entry point.
#define DLL_PROCESS_DETACH 0u
#define DLL_PROCESS_ATTACH 1u
#define DLL_THREAD_ATTACH 2u
#define DLL_THREAD_DETACH 3u

// What the class library keeps about one extension module.
struct AFX_EXTENSION_MODULE
{
    BOOL bInitialized;
    HINSTANCE hModule;
    HINSTANCE hResource;
};

// Records the module's instance handle; the module's resources are its own. Returns TRUE.
// A second call for the same module changes nothing and also returns TRUE.
BOOL AfxInitExtensionModule(AFX_EXTENSION_MODULE& state, HINSTANCE module);
// Ends the module's registration: removes and deletes every CDynLinkLibrary made for it.
void AfxTermExtensionModule(AFX_EXTENSION_MODULE& state, BOOL all = FALSE);

// Links an extension module into the class library's chain of loaded libraries. Made with new
// at process attach; AfxTermExtensionModule deletes it at detach.
class CDynLinkLibrary
{
public:
    explicit CDynLinkLibrary(AFX_EXTENSION_MODULE& state, BOOL system = FALSE);
    virtual ~CDynLinkLibrary();
    CDynLinkLibrary(const CDynLinkLibrary&) = delete;
    CDynLinkLibrary& operator=(const CDynLinkLibrary&) = delete;

    HINSTANCE m_hModule;
    HINSTANCE m_hResource;
    BOOL m_bSystem;
    CDynLinkLibrary* m_pNextDLL;
};

namespace platform
{
// Whether a CDynLinkLibrary of `module` is in the chain (for tests of attach and detach).
bool ExtensionModuleLinked(HINSTANCE module);
} // namespace platform
