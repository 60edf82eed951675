// Runs of printable characters in bytes that arrive block by block, as a binary's string table is read:
// ASCII (tab and 0x20-0x7E) and UTF-16 little-endian (those characters with a zero high byte).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace ztr {

enum class StringEncoding : std::uint8_t { Ascii, Utf16Le };

// Where a string is; its text stays in the document, which is read again for what is shown.
struct FoundString {
    std::uint64_t offset = 0; // of its first byte
    std::uint64_t length = 0; // characters
    StringEncoding encoding = StringEncoding::Ascii;

    std::uint64_t ByteLength() const { return encoding == StringEncoding::Utf16Le ? length * 2 : length; }
    bool operator==(const FoundString&) const = default;
};

// What is shown of a string: a run of many megabytes (a file of spaces) shows its first characters.
inline constexpr std::size_t kFoundStringTextLimit = 64 * 1024;
inline constexpr std::size_t kDefaultMinimumStringLength = 4;

// The text of a string from its bytes (at most `limit` characters): one byte per character either way.
std::string DecodeStringText(std::span<const std::uint8_t> bytes, StringEncoding encoding,
                             std::size_t limit = kFoundStringTextLimit);

// Finds every run of at least minimumLength characters, whole even where it crosses a block boundary.
// A UTF-16 run may start at any byte: after a character that ends one, the search goes on at its second byte.
class StringsScanner {
public:
    explicit StringsScanner(std::uint64_t startOffset = 0, std::size_t minimumLength = kDefaultMinimumStringLength);

    // The runs that ended in this block, in the order of their offsets, are appended to found.
    void Feed(std::span<const std::uint8_t> block, std::vector<FoundString>& found);
    // The end of the data ends the runs still open.
    void Finish(std::vector<FoundString>& found);
    std::uint64_t Position() const { return position; }

private:
    void ScanAscii(const std::uint8_t* data, std::size_t n);
    void ScanWide(const std::uint8_t* data, std::size_t n);
    void Merge(std::vector<FoundString>& found);

    std::uint64_t minimum;
    std::uint64_t position; // the first byte not yet fed
    std::uint64_t asciiRun = 0; // characters of the ASCII run that ends at `position`
    // UTF-16 runs by the parity of their offsets: characters of the run whose next character would
    // start at the next position of that parity.
    std::uint64_t wideRun[2] = {0, 0};
    bool haveCarry = false;
    std::uint8_t carry = 0; // the last byte fed: a character may start there
    std::vector<FoundString> asciiFound, wideFound; // of the block being fed, each in offset order
};

bool IsStringCharacter(std::uint8_t c);

} // namespace ztr
