#pragma once

#include <utility>

namespace ztr {

// Runs a cleanup when the scope ends, however it ends, unless Release said that what it would undo is
// to stay: one guard in place of a cleanup call at every early return.
template <typename Cleanup>
class ScopeExit {
public:
    explicit ScopeExit(Cleanup cleanup) : cleanup(std::move(cleanup)) {}
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;
    ~ScopeExit() {
        if (armed) cleanup();
    }

    void Release() { armed = false; }

private:
    Cleanup cleanup;
    bool armed = true;
};

} // namespace ztr
