/*
 * Turns the typed text into a caret offset in two steps, neither of which touches a window.
 * Parsing trims the text, takes off a sign and picks the number base, knowing nothing of the
 * document. Resolving then applies the amount to the caret and checks it against the last offset
 * allowed.
 */
#include "app/dialogs/GoToOffset.h"

namespace ztr {
namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

// Gives -1 for a character that is no digit in this base, so "#12d" fails at its d.
int DigitValue(wchar_t c, unsigned base) {
    int value = -1;
    if (c >= L'0' && c <= L'9') value = c - L'0';
    if (c >= L'a' && c <= L'f') value = c - L'a' + 10;
    if (c >= L'A' && c <= L'F') value = c - L'A' + 10;
    return value >= 0 && static_cast<unsigned>(value) < base ? value : -1;
}

std::optional<std::uint64_t> ParseDigits(const std::wstring& text, std::size_t first, std::size_t last, unsigned base) {
    if (first >= last) return std::nullopt;
    std::uint64_t value = 0;
    for (std::size_t i = first; i < last; ++i) {
        const int digit = DigitValue(text[i], base);
        // Tested before multiplying, so the value never wraps: 0x1000000000000000 followed by
        // another hexadecimal digit is refused, while leading zeros do no harm.
        if (digit < 0 || value > (UINT64_MAX - static_cast<unsigned>(digit)) / base) return std::nullopt;
        value = value * base + static_cast<unsigned>(digit);
    }
    return value;
}

bool AllDecimal(const std::wstring& text, std::size_t first, std::size_t last) {
    for (std::size_t i = first; i < last; ++i)
        if (text[i] < L'0' || text[i] > L'9') return false;
    // False for an empty range, so a lone "d" is read as hexadecimal 13 and not as a decimal
    // without digits.
    return first < last;
}

} // namespace

std::optional<GoToRequest> ParseGoToRequest(const std::wstring& text) {
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && IsBlank(text[first])) ++first;
    while (last > first && IsBlank(text[last - 1])) --last;

    GoToRequest request;
    if (first < last && (text[first] == L'+' || text[first] == L'-')) {
        request.origin = text[first] == L'+' ? GoToOrigin::ForwardFromCaret : GoToOrigin::BackFromCaret;
        ++first;
    }
    std::optional<std::uint64_t> value;
    if (first < last && text[first] == L'#') {
        value = ParseDigits(text, first + 1, last, 10);
    } else if (first + 1 < last && text[first] == L'0' && (text[first + 1] == L'x' || text[first + 1] == L'X')) {
        // Checked before the d suffix, so "0x12d" stays hexadecimal. A bare "0x" leaves no digits
        // and gives no value.
        value = ParseDigits(text, first + 2, last, 16);
    } else if (first < last && (text[last - 1] == L'd' || text[last - 1] == L'D') &&
               AllDecimal(text, first, last - 1)) {
        value = ParseDigits(text, first, last - 1, 10);
    } else {
        value = ParseDigits(text, first, last, 16);
    }
    if (!value) return std::nullopt;
    request.amount = *value;
    return request;
}

GoToTarget ResolveGoTo(const GoToRequest& request, std::uint64_t caret, std::uint64_t lastOffset) {
    GoToTarget target;
    switch (request.origin) {
    case GoToOrigin::Start:
        target.offset = request.amount;
        break;
    case GoToOrigin::ForwardFromCaret:
        // Without this test the sum could wrap to a small offset and pass as inside.
        if (request.amount > UINT64_MAX - caret) {
            target.outcome = GoToOutcome::PastEnd;
            return target;
        }
        target.offset = caret + request.amount;
        break;
    case GoToOrigin::BackFromCaret:
        // With the caret at 0x10, "-20" asks for 0x20 bytes back and ends here; "-10" reaches
        // offset 0.
        if (request.amount > caret) {
            target.outcome = GoToOutcome::BeforeStart;
            return target;
        }
        target.offset = caret - request.amount;
        break;
    }
    // The last offset itself is still inside.
    if (target.offset > lastOffset) target.outcome = GoToOutcome::PastEnd;
    return target;
}

} // namespace ztr
