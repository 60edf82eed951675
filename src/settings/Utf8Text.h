#pragma once
// UTF-16 <-> UTF-8 for the settings file; malformed input becomes U+FFFD.

#include <string>
#include <string_view>

namespace ztr {

std::string WideToUtf8(std::wstring_view text);
std::wstring Utf8ToWide(std::string_view text);

} // namespace ztr
