// GlobalAlloc / GlobalFree over mappings below 4 GiB.
//
// The device records carry 32-bit addresses, as they did on the 32-bit original. Every block is
// therefore mapped with MAP_32BIT, and the table of live blocks lets a driver check that an
// address it was handed lies inside one before it reads or writes there.
//
// Every firmware request allocates and frees a 32 KiB transfer buffer; mapping and unmapping it
// each time was a fifth of a read request. Freed mappings are therefore kept, a few per size, and
// handed out again zero-filled. A kept mapping is in no live block, so a driver cannot reach it.
#include "platform/kernel/Kernel.h"

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>

namespace
{
struct Block
{
    std::size_t size;   // as requested
    std::size_t mapped; // rounded to pages
};

std::mutex& TableLock()
{
    static std::mutex lock;
    return lock;
}

std::map<std::uintptr_t, Block>& Table()
{
    static std::map<std::uintptr_t, Block> table;
    return table;
}

std::atomic<int> g_failures{0};

constexpr std::size_t kKeptPerSize = 4;

// Freed mappings by their mapped size, waiting to be handed out again.
std::multimap<std::size_t, void*>& Kept()
{
    static std::multimap<std::size_t, void*> kept;
    return kept;
}

std::size_t PageRound(std::size_t bytes)
{
    static const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return (bytes + page - 1) / page * page;
}
} // namespace

HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes)
{
    (void)flags; // fixed memory only; fresh mappings are zero-filled, so GMEM_ZEROINIT always holds
    int pending = g_failures.load();
    while (pending > 0)
    {
        if (g_failures.compare_exchange_weak(pending, pending - 1))
            return nullptr;
    }
    const std::size_t mapped = PageRound(bytes == 0 ? 1 : bytes);
    void* p = nullptr;
    {
        std::lock_guard<std::mutex> guard(TableLock());
        auto it = Kept().find(mapped);
        if (it != Kept().end())
        {
            p = it->second;
            Kept().erase(it);
        }
    }
    if (p != nullptr)
        std::memset(p, 0, mapped); // GMEM_ZEROINIT, and nothing of the previous owner survives
    else
    {
        p = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT,
                 -1, 0);
        if (p == MAP_FAILED)
            return nullptr;
    }
    std::lock_guard<std::mutex> guard(TableLock());
    Table()[reinterpret_cast<std::uintptr_t>(p)] = Block{bytes, mapped};
    return p;
}

HGLOBAL GlobalFree(HGLOBAL mem)
{
    if (mem == nullptr)
        return nullptr;
    Block block{};
    {
        std::lock_guard<std::mutex> guard(TableLock());
        auto it = Table().find(reinterpret_cast<std::uintptr_t>(mem));
        if (it == Table().end())
            return mem;
        block = it->second;
        Table().erase(it);
        if (Kept().count(block.mapped) < kKeptPerSize)
        {
            Kept().emplace(block.mapped, mem);
            return nullptr;
        }
    }
    munmap(mem, block.mapped);
    return nullptr;
}

namespace platform
{
void FailNextGlobalAllocs(int count)
{
    g_failures.store(count > 0 ? count : 0);
}

void* MapCallerMemory(std::uint32_t address, std::size_t length)
{
    std::lock_guard<std::mutex> guard(TableLock());
    auto& table = Table();
    auto it = table.upper_bound(address);
    if (it == table.begin())
        return nullptr;
    --it;
    const std::uintptr_t start = it->first;
    const std::uintptr_t end = start + it->second.size;
    // An address past the end of the block below it is in no block at all.
    if (address < start || address > end || length > end - address)
        return nullptr;
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(address));
}
} // namespace platform
