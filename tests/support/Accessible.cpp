/*
 * Flattens the tree of accessible objects under a window into lines of text a test can compare.
 * Heard finds the interface of the window's widget and passes it to Walk, which recurses depth
 * first and appends to one shared vector, building each line from RoleName and Said. An invisible
 * object drops its whole subtree, while one with nothing to say loses only its own line and its
 * children are still visited.
 */
#include "tests/support/Accessible.h"

#include "platform/user/dialogs/WidgetAccess.h"

#include <QWidget>

namespace kvltest
{
namespace
{
// Counts bytes, the three dots included: with a limit of 8, "Fingerprint" becomes "Finge...". A
// limit of 3 or less leaves the text whole, as no room would remain beside the dots.
std::string Short(std::string text, std::size_t limit)
{
    if (text.size() > limit && limit > 3)
        text = text.substr(0, limit - 3) + "...";
    return text;
}

void Walk(QAccessibleInterface* iface, std::size_t limit, std::vector<std::string>& heard)
{
    if (iface == nullptr || iface->state().invisible)
        return;
    const std::string role = RoleName(*iface);
    const std::string name = Said(iface);
    // A label or a panel without a name says nothing; an unnamed control is heard as such.
    const bool silent = name.empty() && (iface->role() == QAccessible::StaticText ||
                                         iface->role() == QAccessible::Client);
    if (!role.empty() && !silent)
    {
        std::string line = role + ": " + Short(name, limit);
        std::string labels;
        // Each label is cut on its own, so a line with several labels can run well past the limit.
        for (const auto& [label, relation] : iface->relations(QAccessible::Label))
            labels += (labels.empty() ? "" : ",") + Short(Said(label), limit);
        if (!labels.empty())
            line += " [" + labels + "]";
        heard.push_back(line);
    }
    for (int i = 0; i < iface->childCount(); ++i)
        Walk(iface->child(i), limit, heard);
}
} // namespace

std::string Said(QAccessibleInterface* iface, QAccessible::Text kind)
{
    // The placeholder lets a failed comparison tell a missing object from one whose text is empty.
    return iface != nullptr ? iface->text(kind).toStdString() : "(no interface)";
}

std::string Labels(QAccessibleInterface* iface)
{
    std::string labels;
    for (const auto& [other, relation] : iface->relations(QAccessible::Label))
        labels += (labels.empty() ? "" : ",") + Said(other);
    return labels;
}

std::string RoleName(const QAccessibleInterface& iface)
{
    switch (iface.role())
    {
    case QAccessible::Dialog:
        return "dialog";
    case QAccessible::AlertMessage:
        return "alert";
    case QAccessible::PushButton:
        return "push button";
    case QAccessible::RadioButton:
        return "radio button";
    case QAccessible::CheckBox:
        return "check box";
    case QAccessible::EditableText:
        return iface.state().passwordEdit ? "password text" : "text";
    case QAccessible::ComboBox:
        return "combo box";
    case QAccessible::StaticText:
        return "label";
    case QAccessible::PageTab:
        return "page tab";
    case QAccessible::Client:
        return "panel";
    default:
        return "";
    }
}

std::vector<std::string> Heard(HWND window, std::size_t limit)
{
    std::vector<std::string> heard;
    Walk(QAccessible::queryAccessibleInterface(platform::WidgetOf(window)), limit, heard);
    return heard;
}
} // namespace kvltest
