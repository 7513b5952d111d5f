// One way to compare a recorded sequence (requests, messages, events) with the expected one: on
// a difference the failure prints both whole, side by side, the lines that differ marked.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace kvltest
{
// The two sequences side by side: expected on the left, seen on the right, ">>" where they
// differ (a missing line is empty).
inline std::string SideBySide(const std::vector<std::string>& expected,
                              const std::vector<std::string>& seen)
{
    std::size_t width = 8;
    for (const std::string& line : expected)
        width = std::max(width, line.size());
    width = std::min<std::size_t>(width, 48);
    std::ostringstream text;
    text << "    expected" << std::string(width - 8 + 1, ' ') << "| seen\n";
    for (std::size_t i = 0; i < std::max(expected.size(), seen.size()); ++i)
    {
        const bool hasWant = i < expected.size();
        const bool hasGot = i < seen.size();
        const std::string want = hasWant ? expected[i] : "";
        const std::string got = hasGot ? seen[i] : "";
        const bool same = hasWant && hasGot && want == got;
        text << (same ? "    " : " >> ") << want
             << std::string(want.size() < width ? width - want.size() + 1 : 1, ' ') << "| " << got
             << "\n";
    }
    return text.str();
}
} // namespace kvltest

// Checks a recorded sequence (a std::vector<std::string>) against the expected one, printing both
// whole, side by side, when they differ.
#define EXPECT_SEQUENCE(seen, ...)                                                                 \
    do                                                                                             \
    {                                                                                              \
        const std::vector<std::string> expected_ = __VA_ARGS__;                                    \
        const std::vector<std::string> seen_ = (seen);                                             \
        EXPECT_EQ(seen_, expected_) << "sequence:\n" << kvltest::SideBySide(expected_, seen_);     \
    } while (false)
