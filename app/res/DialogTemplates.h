// The program's dialog templates as the resource module writes them (DialogTemplates.cpp): the
// windows layer's templates, with a name for each control that has no id of its own. The
// translations and the translated layout (Translations.h) say which control they mean by a
// ControlKey, never by a control's position, so a template's controls may be reordered, added or
// removed without a text reaching the wrong control.
#pragma once

#include "platform/user/base/DialogTemplate.h"

#include <cstddef>
#include <span>
#include <string>
#include <vector>

// One control of a template. Labels, pictures and group boxes share IDC_STATIC, as the windows
// expect; each of them has a name of its own within its dialog, which only the resource module
// uses: the windows never see it. A control with an id of its own has no name.
struct ControlResource
{
    const char* windowClass; // "BUTTON", "EDIT", "STATIC", "COMBOBOX"
    int id;                  // IDC_STATIC for none
    const char* name = nullptr;
    const char* text = ""; // ANSI; for SS_BITMAP / SS_ICON the resource number as "#152"
    short x = 0, y = 0, cx = 0, cy = 0; // dialog units
    DWORD style = 0;                    // WS_CHILD | WS_VISIBLE are implied
    DWORD exStyle = 0;
};

// A dialog template in English: the frame, then the controls in tab order.
struct DialogResource
{
    UINT id;
    short x = 0, y = 0, cx = 0, cy = 0; // dialog units
    DWORD style = 0;
    DWORD exStyle = 0;
    const char* caption = ""; // placeholder: every dialog sets its own when it initialises
    const char* fontFace = nullptr;
    int pointSize = 0;
    std::vector<ControlResource> controls{};
};

// Which control of a dialog a translation or a layout means: its id, or for a control without an
// id of its own, its name. Written as the one or the other: {IDOK, ...} or {"heading", ...}.
struct ControlKey
{
    constexpr ControlKey(int id) : id(id) {}
    constexpr ControlKey(const char* name) : id(IDC_STATIC), name(name) {}

    int id;
    const char* name = nullptr;
};

// The key a control is known by in its dialog.
ControlKey KeyOf(const ControlResource& control);

// "control 1015" or "control \"heading\"", for messages.
std::string Describe(ControlKey key);

// The position of the one control of the dialog that the key names; false, saying why, when the
// dialog has no such control or more than one.
bool FindControl(const DialogResource& dialog, ControlKey key, std::size_t& index,
                 std::string& error);

// The windows layer's template: the same dialog and controls, without the names.
platform::DialogTemplate WindowsTemplate(const DialogResource& dialog);

// Every dialog of the program, in English (made at the first call).
std::span<const DialogResource> DialogResources();
