#pragma once

#include <cstdint>
#include <functional>

namespace ztr {

// Called after every write of a save with the bytes written so far and the total (at least 1).
// An empty callable is not called; the callback cannot cancel the save.
using SaveProgress = std::function<void(std::uint64_t done, std::uint64_t total)>;

} // namespace ztr
