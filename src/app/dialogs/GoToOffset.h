// The offset syntax of the go-to command.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace ztr {

// Where an entered offset counts from.
enum class GoToOrigin { Start, ForwardFromCaret, BackFromCaret };

struct GoToRequest {
    GoToOrigin origin = GoToOrigin::Start;
    std::uint64_t amount = 0;
    bool operator==(const GoToRequest&) const = default;
};

// Surrounding spaces, tabs, CR and LF are ignored; then an optional "+" or "-" (relative to the caret)
// and a number: hexadecimal with an optional 0x or 0X prefix, or decimal written "#n" or "nd" ("nD").
// A trailing d after hexadecimal letters or a 0x prefix is a hexadecimal digit ("1Ad" is 0x1AD).
// No value for anything else: no digits, more than 64 bits, inner spaces, trailing text.
std::optional<GoToRequest> ParseGoToRequest(const std::wstring& text);

enum class GoToOutcome { Inside, PastEnd, BeforeStart };

struct GoToTarget {
    GoToOutcome outcome = GoToOutcome::Inside;
    std::uint64_t offset = 0; // meaningful when Inside
};

// The caret offset a request leads to when the caret may stand on 0 to lastOffset.
GoToTarget ResolveGoTo(const GoToRequest& request, std::uint64_t caret, std::uint64_t lastOffset);

} // namespace ztr
