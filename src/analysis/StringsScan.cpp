#include "analysis/StringsScan.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace ztr {
namespace {

constexpr std::array<std::uint8_t, 256> kPrintable = [] {
    std::array<std::uint8_t, 256> table{};
    table['\t'] = 1;
    for (int c = 0x20; c <= 0x7E; ++c) table[static_cast<std::size_t>(c)] = 1;
    return table;
}();

} // namespace

bool IsStringCharacter(std::uint8_t c) { return kPrintable[c] != 0; }

std::string DecodeStringText(std::span<const std::uint8_t> bytes, StringEncoding encoding, std::size_t limit) {
    std::string text;
    const std::size_t step = encoding == StringEncoding::Utf16Le ? 2 : 1;
    const std::size_t count = std::min(bytes.size() / step, limit);
    text.resize(count);
    for (std::size_t i = 0; i < count; ++i) text[i] = static_cast<char>(bytes[i * step]);
    return text;
}

StringsScanner::StringsScanner(std::uint64_t startOffset, std::size_t minimumLength)
    : minimum(std::max<std::size_t>(minimumLength, 1)), position(startOffset) {}

// Branch-free but for the rare run that ends long enough: random bytes end a run every few bytes.
void StringsScanner::ScanAscii(const std::uint8_t* data, std::size_t n) {
    const std::uint64_t base = position;
    std::uint64_t run = asciiRun;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint64_t printable = kPrintable[data[i]];
        if ((printable == 0) & (run >= minimum)) asciiFound.push_back({base + i - run, run, StringEncoding::Ascii});
        run = (run + 1) & (0 - printable);
    }
    asciiRun = run;
}

// Every offset may start a character; a run goes on two bytes later, so runs of the two parities are
// counted apart. A character that continues a run has a zero second byte, which no character starts
// with, so this finds the runs of a reader that steps two bytes after a character and one after anything else.
void StringsScanner::ScanWide(const std::uint8_t* data, std::size_t n) {
    const std::uint64_t base = position;
    const auto step = [this](std::uint8_t low, std::uint8_t high, std::uint64_t at, std::uint64_t& run) {
        const std::uint64_t character = kPrintable[low] & static_cast<std::uint64_t>(high == 0);
        if ((character == 0) & (run >= minimum)) wideFound.push_back({at - 2 * run, run, StringEncoding::Utf16Le});
        run = (run + 1) & (0 - character);
    };
    if (n == 0) return;
    if (haveCarry) step(carry, data[0], base - 1, wideRun[(base - 1) & 1]);
    // `here` counts the run of the parity of offset base + i, `next` the other one.
    std::uint64_t here = wideRun[base & 1];
    std::uint64_t next = wideRun[(base & 1) ^ 1];
    std::size_t i = 0;
    for (; i + 2 < n; i += 2) {
        step(data[i], data[i + 1], base + i, here);
        step(data[i + 1], data[i + 2], base + i + 1, next);
    }
    for (; i + 1 < n; ++i) {
        step(data[i], data[i + 1], base + i, here);
        std::swap(here, next);
    }
    wideRun[(base + i) & 1] = here;
    wideRun[((base + i) & 1) ^ 1] = next;
    carry = data[n - 1];
    haveCarry = true;
}

// Each encoding's runs end in offset order, and runs of one encoding never overlap.
void StringsScanner::Merge(std::vector<FoundString>& found) {
    found.reserve(found.size() + asciiFound.size() + wideFound.size());
    std::merge(asciiFound.begin(), asciiFound.end(), wideFound.begin(), wideFound.end(), std::back_inserter(found),
               [](const FoundString& a, const FoundString& b) { return a.offset < b.offset; });
    asciiFound.clear();
    wideFound.clear();
}

void StringsScanner::Feed(std::span<const std::uint8_t> block, std::vector<FoundString>& found) {
    ScanAscii(block.data(), block.size());
    ScanWide(block.data(), block.size());
    position += block.size();
    Merge(found);
}

void StringsScanner::Finish(std::vector<FoundString>& found) {
    if (asciiRun >= minimum) asciiFound.push_back({position - asciiRun, asciiRun, StringEncoding::Ascii});
    asciiRun = 0;
    // The last byte starts no character: the runs still open end here.
    for (int parity = 0; parity < 2; ++parity) {
        const std::uint64_t run = wideRun[parity];
        // The run of the parity of `position` would go on there, the other one at the last byte.
        const std::uint64_t nextAt = (position & 1) == static_cast<std::uint64_t>(parity) ? position : position - 1;
        if (run >= minimum) wideFound.push_back({nextAt - 2 * run, run, StringEncoding::Utf16Le});
        wideRun[parity] = 0;
    }
    std::sort(wideFound.begin(), wideFound.end(), [](const FoundString& a, const FoundString& b) { return a.offset < b.offset; });
    Merge(found);
}

} // namespace ztr
