// Records the messages windows receive, as lines that a test compares with an expected table
// ("1000 WM_CHAR 0x61", "dialog WM_COMMAND EN_CHANGE 1000") through EXPECT_SEQUENCE
// (tests/support/Sequence.h). Only the messages asked for are kept.
#pragma once

#include "platform/user/base/UserTypes.h"

#include <set>
#include <string>
#include <vector>

namespace kvltest
{
class MessageRecorder
{
public:
    explicit MessageRecorder(std::set<UINT> messages);
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    const std::vector<std::string>& Lines() const { return lines_; }
    void Clear() { lines_.clear(); }
    // A message as a line: the window (control id, or "dialog" / "sheet" / "page"), its name,
    // then its parameters as they matter for it.
    static std::string Describe(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

private:
    std::set<UINT> messages_;
    std::vector<std::string> lines_;
};
} // namespace kvltest
