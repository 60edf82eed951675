#pragma once
// The Windows display language, asked anew at every call so that a change takes effect at once.

#include <string>
#include <vector>

namespace ztr {

// The user's preferred UI language tags, most preferred first; empty when Windows cannot say.
std::vector<std::wstring> PreferredUiLanguages();
// The catalogue tag for the user's preferred UI languages; "en-US" when none matches.
std::wstring ResolveSystemLanguage();

} // namespace ztr
