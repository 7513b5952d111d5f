// The little JSON the tool writes: strings escaped, everything else written as it stands.
#pragma once

#include <string>
#include <string_view>

namespace kvltool
{
// A JSON string literal (with its quotes) of UTF-8 text; a byte that is not part of well-formed
// UTF-8 stands as U+FFFD, so the literal is always valid JSON.
std::string JsonString(std::string_view utf8);
} // namespace kvltool
