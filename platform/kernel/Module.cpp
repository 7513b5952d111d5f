// The chain of extension modules. It is a plain list with a constant-initialised head, so that
// a library detached during process exit still finds it intact whatever order the process's
// static objects were destroyed in.
#include "platform/kernel/Module.h"

#include <mutex>

namespace
{
CDynLinkLibrary* g_chain = nullptr;

std::mutex& ChainLock()
{
    // Never destroyed: detach may run after the static destructors of this library.
    static auto* lock = new std::mutex;
    return *lock;
}
} // namespace

BOOL AfxInitExtensionModule(AFX_EXTENSION_MODULE& state, HINSTANCE module)
{
    if (state.bInitialized)
        return TRUE;
    state.hModule = module;
    state.hResource = module;
    state.bInitialized = TRUE;
    return TRUE;
}

void AfxTermExtensionModule(AFX_EXTENSION_MODULE& state, BOOL all)
{
    (void)all; // one process, one thread of the class library: there is nothing more to end
    if (!state.bInitialized)
        return;
    CDynLinkLibrary* doomed = nullptr;
    {
        std::lock_guard<std::mutex> guard(ChainLock());
        CDynLinkLibrary** link = &g_chain;
        while (*link != nullptr)
        {
            CDynLinkLibrary* library = *link;
            if (library->m_hModule == state.hModule)
            {
                *link = library->m_pNextDLL;
                library->m_pNextDLL = doomed;
                doomed = library;
            }
            else
                link = &library->m_pNextDLL;
        }
    }
    while (doomed != nullptr)
    {
        CDynLinkLibrary* next = doomed->m_pNextDLL;
        doomed->m_pNextDLL = nullptr; // already out of the chain
        delete doomed;
        doomed = next;
    }
    state.bInitialized = FALSE;
}

CDynLinkLibrary::CDynLinkLibrary(AFX_EXTENSION_MODULE& state, BOOL system)
    : m_hModule(state.hModule), m_hResource(state.hResource), m_bSystem(system), m_pNextDLL(nullptr)
{
    std::lock_guard<std::mutex> guard(ChainLock());
    m_pNextDLL = g_chain;
    g_chain = this;
}

CDynLinkLibrary::~CDynLinkLibrary()
{
    std::lock_guard<std::mutex> guard(ChainLock());
    for (CDynLinkLibrary** link = &g_chain; *link != nullptr; link = &(*link)->m_pNextDLL)
        if (*link == this)
        {
            *link = m_pNextDLL;
            break;
        }
}

namespace platform
{
bool ExtensionModuleLinked(HINSTANCE module)
{
    std::lock_guard<std::mutex> guard(ChainLock());
    for (const CDynLinkLibrary* library = g_chain; library != nullptr;
         library = library->m_pNextDLL)
        if (library->m_hModule == module)
            return true;
    return false;
}
} // namespace platform
