// Any stored text as the owner details record, as kvlmachine shows it: the record view (the
// fields in UTF-8 and the screen lines) and the power-on screen of any machine type, with and
// without the password line, on a terminal and into a pipe. The screen never leaves its 80 x 25
// text, and a record without control bytes (other than its CR LF line ends) gives exactly one
// printed line per row, each in its colour on a terminal.
//
// Input: the machine type, one byte of settings (bit 0: branded, bit 1: password line), then
// the record.
#include "machine/tool/BootScreen.h"
#include "machine/tool/OwnerRecordView.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// Lines of rendered text, without their line ends; false when the text does not end in one.
bool SplitLines(const std::string& text, std::vector<std::string>& lines)
{
    std::size_t at = 0, end;
    while ((end = text.find('\n', at)) != std::string::npos)
    {
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return at == text.size();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    machine::MachineState state;
    state.machineType = data[0];
    state.brandingStatus = (data[1] & 1) != 0 ? 1 : 0;
    state.textWritten = true;
    state.brandingText.assign(reinterpret_cast<const char*>(data + 2), size - 2);
    const bool prompt = (data[1] & 2) != 0;

    const kvltool::OwnerRecordView view = kvltool::ViewRecord(state.brandingText);
    if (view.rawHex.size() != 2 * state.brandingText.size())
        std::abort();

    const auto screen = kvltool::PowerOnScreen(state, prompt);
    if (screen.empty() || screen.size() > static_cast<std::size_t>(kvltool::kScreenRows))
        std::abort();
    for (const auto& line : screen)
        if (kvltool::Columns(line.text) > static_cast<std::size_t>(kvltool::kScreenColumns))
            std::abort();
    const std::string piped = kvltool::RenderScreen(screen, false);
    const std::string shown = kvltool::RenderScreen(screen, true);
    if (!piped.ends_with('\n') || !shown.ends_with("\x1b[0m\n"))
        std::abort();

    // Only a record whose every CR starts a CR LF line end, and which holds no other control
    // byte, has fields without control bytes: the fields are cut at each CR and the byte after
    // it is taken for its LF, so a lone CR leaves whatever follows it in the next field.
    const std::string& record = state.brandingText;
    for (std::size_t i = 1; i < record.size(); ++i) // the colour byte is not shown
    {
        const auto c = static_cast<unsigned char>(record[i]);
        const bool lineEnd = (c == '\r' && i + 1 < record.size() && record[i + 1] == '\n') ||
                             (c == '\n' && record[i - 1] == '\r');
        if ((c < 0x20 && !lineEnd) || c == 0x7F)
            return 0;
    }

    std::vector<std::string> pipedLines, shownLines;
    if (!SplitLines(piped, pipedLines) || pipedLines.size() != screen.size())
        std::abort();
    if (!SplitLines(shown, shownLines) ||
        shownLines.size() != static_cast<std::size_t>(kvltool::kScreenRows))
        std::abort();
    for (const auto& line : shownLines)
        if (line.rfind("\x1b[40;", 0) != 0 || !line.ends_with("\x1b[0m"))
            std::abort();
    return 0;
}
