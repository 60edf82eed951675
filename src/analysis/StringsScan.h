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

struct FoundString {
    std::uint64_t offset = 0; // of its first byte
    std::uint64_t length = 0; // characters; the text keeps the first kFoundStringTextLimit of them
    StringEncoding encoding = StringEncoding::Ascii;
    std::string text; // one byte per character, ASCII either way

    std::uint64_t ByteLength() const { return encoding == StringEncoding::Utf16Le ? length * 2 : length; }
};

// A run of many megabytes (a file of spaces) would otherwise be held whole until it ends.
inline constexpr std::size_t kFoundStringTextLimit = 64 * 1024;
inline constexpr std::size_t kDefaultMinimumStringLength = 4;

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
    struct Run {
        std::uint64_t start = 0;
        std::uint64_t length = 0;
        std::string text;
    };
    void Close(Run& run, StringEncoding encoding, std::vector<FoundString>& found) const;

    std::size_t minimum;
    std::uint64_t position; // the first byte not yet fed
    Run ascii;
    Run wide;
    std::uint64_t wideNext; // the byte where the next UTF-16 character is read
    std::uint8_t carry = 0; // the block's last byte, when a character starts there
};

bool IsStringCharacter(std::uint8_t c);

} // namespace ztr
