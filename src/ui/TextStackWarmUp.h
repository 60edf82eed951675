// DirectWrite reads the system's font collection on the first text format a process asks for, and the fallback
// fonts take as long again; under Wine both together cost more than the rest of start-up. A warm-up does both on
// a thread of its own while the UI thread reads settings and builds its windows, so that the hex view's first
// format finds them ready. Nothing waits for it: a format asked for earlier waits inside DirectWrite instead.
#pragma once

#include <string>
#include <thread>

namespace ztr {

class TextStackWarmUp {
public:
    TextStackWarmUp() = default;
    TextStackWarmUp(const TextStackWarmUp&) = delete;
    TextStackWarmUp& operator=(const TextStackWarmUp&) = delete;
    ~TextStackWarmUp() = default; // the jthread joins

    // Starts at most once; family is the face the first frame uses.
    void Start(std::wstring family);
    bool Started() const { return worker.joinable(); }

private:
    std::jthread worker;
};

} // namespace ztr
