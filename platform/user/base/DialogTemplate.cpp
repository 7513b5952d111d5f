#include "platform/user/base/DialogTemplate.h"

#include <map>
#include <mutex>

namespace
{
struct TemplateTable
{
    std::mutex lock;
    std::map<UINT, platform::DialogTemplate> templates;
};

TemplateTable& Table()
{
    static TemplateTable table;
    return table;
}
} // namespace

namespace platform
{
void RegisterDialogTemplate(const DialogTemplate& dialog)
{
    std::lock_guard<std::mutex> guard(Table().lock);
    Table().templates.insert_or_assign(dialog.id, dialog);
}

const DialogTemplate* FindDialogTemplate(UINT id)
{
    std::lock_guard<std::mutex> guard(Table().lock);
    auto found = Table().templates.find(id);
    // std::map keeps element addresses stable; a later registration under the same id replaces
    // the value in place, which only the resource module does, before any window exists.
    return found == Table().templates.end() ? nullptr : &found->second;
}
} // namespace platform
