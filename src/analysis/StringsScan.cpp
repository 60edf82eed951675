#include "analysis/StringsScan.h"

#include <algorithm>
#include <array>

namespace ztr {
namespace {

constexpr std::array<bool, 256> kPrintable = [] {
    std::array<bool, 256> table{};
    table['\t'] = true;
    for (int c = 0x20; c <= 0x7E; ++c) table[static_cast<std::size_t>(c)] = true;
    return table;
}();

void Extend(std::string& text, const std::uint8_t* from, std::size_t count) {
    const std::size_t room = kFoundStringTextLimit - std::min(text.size(), kFoundStringTextLimit);
    text.append(reinterpret_cast<const char*>(from), std::min(room, count));
}

} // namespace

bool IsStringCharacter(std::uint8_t c) { return kPrintable[c]; }

StringsScanner::StringsScanner(std::uint64_t startOffset, std::size_t minimumLength)
    : minimum(std::max<std::size_t>(minimumLength, 1)), position(startOffset), wideNext(startOffset) {}

void StringsScanner::Close(Run& run, StringEncoding encoding, std::vector<FoundString>& found) const {
    if (run.length >= minimum) found.push_back(FoundString{run.start, run.length, encoding, std::move(run.text)});
    run.length = 0;
    run.text.clear();
}

void StringsScanner::Feed(std::span<const std::uint8_t> block, std::vector<FoundString>& found) {
    const std::size_t first = found.size();
    const std::uint8_t* data = block.data();
    const std::size_t n = block.size();
    const std::uint64_t base = position;

    for (std::size_t i = 0; i < n;) {
        if (!kPrintable[data[i]]) {
            if (ascii.length != 0) Close(ascii, StringEncoding::Ascii, found);
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        while (end < n && kPrintable[data[end]]) ++end;
        if (ascii.length == 0) ascii.start = base + i;
        ascii.length += end - i;
        Extend(ascii.text, data + i, end - i);
        i = end;
    }

    // Every character read is at or after the previous one's second byte, so one byte of the last block
    // is all that is ever needed.
    const std::uint64_t end = base + n;
    while (wideNext + 1 < end) {
        const std::uint8_t low = wideNext < base ? carry : data[wideNext - base];
        const std::uint8_t high = data[wideNext + 1 - base];
        if (high == 0 && kPrintable[low]) {
            if (wide.length == 0) wide.start = wideNext;
            ++wide.length;
            if (wide.text.size() < kFoundStringTextLimit) wide.text.push_back(static_cast<char>(low));
            wideNext += 2;
        } else {
            if (wide.length != 0) Close(wide, StringEncoding::Utf16Le, found);
            wideNext += 1;
        }
    }
    if (n != 0) carry = data[n - 1];
    position = end;
    std::sort(found.begin() + static_cast<std::ptrdiff_t>(first), found.end(),
              [](const FoundString& a, const FoundString& b) { return a.offset < b.offset; });
}

void StringsScanner::Finish(std::vector<FoundString>& found) {
    const std::size_t first = found.size();
    Close(ascii, StringEncoding::Ascii, found);
    Close(wide, StringEncoding::Utf16Le, found);
    std::sort(found.begin() + static_cast<std::ptrdiff_t>(first), found.end(),
              [](const FoundString& a, const FoundString& b) { return a.offset < b.offset; });
}

} // namespace ztr
