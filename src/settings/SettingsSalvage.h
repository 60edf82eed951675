#pragma once
// What can still be read of a settings file that was cut short or damaged.

#include <nlohmann/json_fwd.hpp>

#include <string_view>

namespace ztr {

// The top-level members of text read whole before the first damage, as an object (empty when text
// does not even open one; a leading UTF-8 byte order mark ignored). A member counts once what follows
// it, a ',' or the closing '}', has been read, so that a value cut short (12 cut to 1) never passes
// for a whole one; reading stops at the first member that is not whole or not valid JSON.
nlohmann::json SalvageSettingsJson(std::string_view text);

} // namespace ztr
