/*
 * Builds the text column for one row, a string per byte, with a builder chosen by the family of
 * the encoding. Where a document is given, the builders for multi-byte and mark-bearing encodings
 * also read some bytes around the row, so that a character crossing its edge is decoded whole;
 * UTF-16 uses the row alone. They walk that wider range by file offset and write through RowCells,
 * which drops what falls outside the row. A cell nobody writes stays empty, and that is how the
 * continuation bytes of a character are shown.
 */
#include "encoding/TextCells.h"

#include "encoding/CharacterClass.h"
#include "encoding/CharacterDecoding.h"
#include "encoding/CodePageConversion.h"

#include <windows.h>

#include <algorithm>

namespace ztr {

namespace {

constexpr wchar_t kFullStop[] = L".";
// A UTF-8 sequence has at most four bytes, so one that reaches into the row starts at most three
// bytes before it, and one that starts on the last byte ends at most three bytes after it.
constexpr std::uint64_t kUtf8Context = 3;
constexpr std::uint64_t kMarkContext = 4;
constexpr std::uint64_t kIsciiContext = 7;

// Cells of one row, addressed by file offset; writes outside the row are dropped.
class RowCells {
public:
    RowCells(std::uint64_t rowStart, std::size_t count) : start(rowStart), cells(count) {}

    // The first comparison keeps the unsigned subtraction from wrapping for offsets before the
    // row.
    bool InRow(std::uint64_t p) const { return p >= start && p - start < cells.size(); }
    bool BeforeRow(std::uint64_t p) const { return p < start; }
    // Does no range check, so callers must pass an offset for which InRow holds.
    std::wstring& At(std::uint64_t p) { return cells[static_cast<std::size_t>(p - start)]; }
    void Put(std::uint64_t p, std::wstring text) {
        if (InRow(p)) At(p) = std::move(text);
    }
    void FullStop(std::uint64_t p) { Put(p, kFullStop); }
    std::uint64_t End() const { return start + cells.size(); }
    // Moves the cells out, so this is the last call on the object; End and InRow depend on the
    // size of the vector.
    TextCells Take() { return std::move(cells); }

private:
    std::uint64_t start;
    TextCells cells;
};

// The bytes from max(rowStart - before, 0) to min(rowEnd + after, Size()), read at once.
ByteBlock ReadWindow(const IReadOnlyDocument& document, std::uint64_t rowStart, std::uint64_t rowEnd,
                     std::uint64_t before, std::uint64_t after) {
    const std::uint64_t size = document.Size();
    // Compares before subtracting because the offsets are unsigned: with before = 3, a row at 16
    // starts its window at 13 and a row at 2 starts it at 0.
    const std::uint64_t first = rowStart > before ? rowStart - before : 0;
    const std::uint64_t last = std::min(rowEnd + after, size);
    if (last <= first) return ByteBlock{first, {}};
    ByteBlock block = document.Read(first, last - first);
    // Callers get the file offset of a byte as offset plus index, so offset has to be the position
    // that was asked for.
    block.offset = first;
    return block;
}

TextCells BuildAscii(std::span<const std::uint8_t> row) {
    TextCells cells(row.size());
    for (std::size_t i = 0; i < row.size(); ++i) {
        const std::uint8_t b = row[i];
        cells[i] = b >= 0x20 && b <= 0x7E ? std::wstring(1, static_cast<wchar_t>(b)) : std::wstring(kFullStop);
    }
    return cells;
}

TextCells BuildUtf16(std::span<const std::uint8_t> row, bool bigEndian) {
    TextCells cells(row.size());
    // Units are paired from the first byte of the row, so the row start decides the alignment. The
    // character goes into the even cell and the odd one stays empty.
    for (std::size_t i = 0; i < row.size(); i += 2) {
        if (i + 1 == row.size()) {
            cells[i] = kFullStop;
            break;
        }
        const wchar_t u = bigEndian ? static_cast<wchar_t>((row[i] << 8) | row[i + 1])
                                    : static_cast<wchar_t>(row[i] | (row[i + 1] << 8));
        // Surrogates are left out because each unit is judged alone here, so a surrogate pair
        // shows as two full stops. A combining character also becomes a full stop, as nothing here
        // attaches it to a base.
        const bool shown = (u >= 0x0020 && u <= 0x007E) || (u >= 0x0080 && u <= 0xD7FF) || (u >= 0xE000 && u <= 0xFFFD);
        cells[i] = shown && !IsCombiningCodePoint(u) ? std::wstring(1, u) : std::wstring(kFullStop);
    }
    return cells;
}

// Length of the UTF-8 sequence a lead byte announces; 0 for a byte that cannot start one.
std::size_t Utf8SequenceLength(std::uint8_t b) {
    if (b < 0x80) return 1;
    // The leading bits give the length: 0xE2 masked with 0xF0 is 0xE0, so three bytes, while a
    // continuation byte such as 0xA4 matches no pattern and yields 0.
    if ((b & 0xE0) == 0xC0) return 2;
    if ((b & 0xF0) == 0xE0) return 3;
    if ((b & 0xF8) == 0xF0) return 4;
    return 0;
}

bool DecodeUtf8Sequence(std::span<const std::uint8_t> sequence, std::wstring& text) {
    if (sequence.size() == 1) {
        text.assign(1, static_cast<wchar_t>(sequence[0]));
        return true;
    }
    // Every byte after the lead must have the form 10xxxxxx. Overlong forms and encoded surrogates
    // pass this test and are left to the strict conversion below.
    for (std::size_t k = 1; k < sequence.size(); ++k) {
        if ((sequence[k] & 0xC0) != 0x80) return false;
    }
    return DecodeCodePage(CP_UTF8, sequence, MB_ERR_INVALID_CHARS, text);
}

TextCells BuildUtf8(const IReadOnlyDocument& document, std::uint64_t rowStart, std::size_t rowSize) {
    RowCells cells(rowStart, rowSize);
    const ByteBlock window = ReadWindow(document, rowStart, cells.End(), kUtf8Context, kUtf8Context);
    const std::vector<std::uint8_t>& w = window.bytes;
    std::wstring text;
    std::uint64_t attachTarget = 0;
    bool hasAttachTarget = false;
    for (std::size_t i = 0; i < w.size();) {
        const std::uint64_t p = window.offset + i;
        const std::size_t length = Utf8SequenceLength(w[i]);
        // On failure only one byte is passed over, so a valid character right after a broken lead
        // byte is still found.
        if (length == 0 || i + length > w.size() || !DecodeUtf8Sequence(std::span(w).subspan(i, length), text)) {
            cells.FullStop(p);
            ++i;
            continue;
        }
        i += length;
        // all_of is also true for an empty string, so text[0] below is sure to exist.
        if (std::all_of(text.begin(), text.end(), [](wchar_t u) { return u < 0x20 || u == 0x7F; })) {
            cells.FullStop(p);
            continue;
        }
        std::uint32_t codePoint = text[0];
        // Joins a surrogate pair into one code point: D83D DE00 gives 0x10000 + (0x3D << 10) +
        // 0x200 = 0x1F600.
        if (text.size() == 2 && IS_HIGH_SURROGATE(text[0]) && IS_LOW_SURROGATE(text[1]))
            codePoint = 0x10000 + ((static_cast<std::uint32_t>(text[0]) - 0xD800) << 10) + (text[1] - 0xDC00);
        const bool mark = IsCombiningCodePoint(codePoint) || IsNonSpacing(text);
        // The target is only ever a position inside the row, as At requires. A mark without a
        // target, such as one whose base is in the row before, falls through to the last branch,
        // gets its own cell and takes the marks that follow it.
        if (mark && hasAttachTarget) {
            // Also marks just past the row: its window reaches for those of its last base.
            cells.At(attachTarget) += text;
        } else if (!cells.InRow(p)) {
            // A new base past the row ends the attachment; otherwise its marks would be added to
            // the last character of the row.
            if (!mark) hasAttachTarget = false;
        } else {
            cells.Put(p, text);
            attachTarget = p;
            hasAttachTarget = true;
        }
    }
    return cells.Take();
}

TextCells BuildDoubleByte(const IReadOnlyDocument& document, std::uint64_t rowStart, std::size_t rowSize,
                          EncodingId encoding, SyncCache& cache) {
    // The result is dereferenced unchecked, so the encoding must be one that has a double-byte
    // scheme.
    const DoubleByteScheme scheme = *DoubleByteSchemeFor(encoding);
    RowCells cells(rowStart, rowSize);
    // The row may begin on the second byte of a pair, so decoding starts at a known character
    // boundary. If none is found, the row start is taken as one.
    const std::uint64_t start =
        FindCharacterStart(&document, rowStart, scheme.isLead, scheme.isTrail, DoubleBytePairTest(encoding), cache)
            .value_or(rowStart);
    // One byte more than the row, so that a lead byte in the last cell can be decoded with its
    // trail. A row of 16 bytes at 0x20 is read through 0x30.
    const std::uint64_t end = std::min(cells.End() + 1, document.Size());
    if (end <= start) return cells.Take();
    const ByteBlock block = document.Read(start, end - start);
    const std::span<const std::uint8_t> bytes(block.bytes);
    for (std::size_t i = 0; i < bytes.size();) {
        const DecodedChar decoded = DecodeDoubleByte(bytes.subspan(i), scheme.codePage, scheme.isLead, scheme.isTrail);
        if (decoded.valid) {
            cells.Put(start + i, decoded.text);
            i += static_cast<std::size_t>(decoded.byteLength);
        } else {
            cells.FullStop(start + i);
            ++i;
        }
    }
    return cells.Take();
}

TextCells BuildShiftJis(const IReadOnlyDocument& document, std::uint64_t rowStart, std::size_t rowSize,
                        SyncCache& cache) {
    RowCells cells(rowStart, rowSize);
    const std::optional<std::uint64_t> start = FindShiftJisCharacterStart(&document, rowStart, cache);
    // Without a known boundary all cells stay empty; unlike BuildDoubleByte, this does not fall
    // back to the row start.
    if (!start) return cells.Take();
    const std::uint64_t size = document.Size();
    // Needs rowStart <= size, or the subtraction would wrap. The row is first cut at the end of
    // the file, then widened by one byte for a trail if the file has one.
    std::uint64_t end = rowStart + std::min<std::uint64_t>(rowSize, size - rowStart);
    if (end < size) ++end;
    const ByteBlock block = document.Read(*start, end - *start);
    const std::span<const std::uint8_t> bytes(block.bytes);
    for (std::size_t i = 0; i < bytes.size();) {
        // Tested apart from the decoding because the step after a rejected pair depends on it.
        // Reading the trail byte as a new character could shift the pairing of the bytes behind
        // it.
        const bool pair = IsShiftJisLead(bytes[i]) && i + 1 < bytes.size() && IsShiftJisTrail(bytes[i + 1]);
        const DecodedChar decoded = DecodeShiftJis(bytes.subspan(i));
        if (decoded.valid) {
            cells.Put(*start + i, decoded.text);
            i += static_cast<std::size_t>(decoded.byteLength);
        } else {
            // A pair that code page 932 rejects is passed over as one unit.
            cells.FullStop(*start + i);
            i += pair ? 2 : 1;
        }
    }
    return cells.Take();
}

struct SingleByteUnit {
    bool valid = false;
    bool mark = false;
    std::wstring text;
};

SingleByteUnit ClassifySingleByte(EncodingId encoding, std::uint8_t b) {
    DecodedChar decoded = DecodeSingleByte(encoding, b);
    if (!decoded.valid || !IsVisibleText(decoded.text)) return {};
    // Has to be worked out before the return statement moves the text away.
    const bool mark = IsMark(encoding, decoded.text);
    return SingleByteUnit{true, mark, std::move(decoded.text)};
}

TextCells BuildWithMarks(const IReadOnlyDocument* document, std::uint64_t rowStart,
                         std::span<const std::uint8_t> rowBytes, EncodingId encoding) {
    RowCells cells(rowStart, rowBytes.size());
    // Meaningful only while hasBase is true, and then always a position inside the row.
    std::uint64_t attachTarget = 0;
    // With only the row to go by, a mark ahead of the first base gets a full stop, since its base
    // cannot be known.
    if (!document) {
        bool hasBase = false;
        for (std::size_t i = 0; i < rowBytes.size(); ++i) {
            const std::uint64_t p = rowStart + i;
            SingleByteUnit unit = ClassifySingleByte(encoding, rowBytes[i]);
            if (!unit.valid) {
                cells.FullStop(p);
                hasBase = false;
            } else if (unit.mark) {
                if (hasBase)
                    cells.At(attachTarget) += unit.text;
                else
                    cells.FullStop(p);
            } else {
                cells.Put(p, std::move(unit.text));
                attachTarget = p;
                hasBase = true;
            }
        }
        return cells.Take();
    }

    const ByteBlock window = ReadWindow(*document, rowStart, cells.End(), kMarkContext, kMarkContext);
    bool hasBase = false;
    // Set while the latest base lies before the row. Marks at the start of the row that belong to
    // it keep empty cells, because the previous row shows them with that base through its own
    // window.
    bool baseBeforeRow = false;
    for (std::size_t i = 0; i < window.bytes.size(); ++i) {
        const std::uint64_t p = window.offset + i;
        SingleByteUnit unit = ClassifySingleByte(encoding, window.bytes[i]);
        if (!unit.valid) {
            cells.FullStop(p);
            hasBase = baseBeforeRow = false;
        } else if (unit.mark) {
            if (hasBase)
                cells.At(attachTarget) += unit.text;
            else if (cells.InRow(p) && !baseBeforeRow)
                cells.FullStop(p);
        } else if (cells.InRow(p)) {
            cells.Put(p, std::move(unit.text));
            attachTarget = p;
            hasBase = true;
            baseBeforeRow = false;
        } else if (cells.BeforeRow(p)) {
            hasBase = false;
            baseBeforeRow = true;
        } else {
            // A base past the row takes the marks after it, so they must not reach the last base
            // inside the row.
            hasBase = baseBeforeRow = false;
        }
    }
    return cells.Take();
}

TextCells BuildClusters(const IReadOnlyDocument* document, std::uint64_t rowStart,
                        std::span<const std::uint8_t> rowBytes) {
    RowCells cells(rowStart, rowBytes.size());
    ByteBlock window;
    if (document) {
        window = ReadWindow(*document, rowStart, cells.End(), kIsciiContext, kIsciiContext);
    } else {
        window.offset = rowStart;
        window.bytes.assign(rowBytes.begin(), rowBytes.end());
    }
    const std::span<const std::uint8_t> bytes(window.bytes);
    for (std::size_t i = 0; i < bytes.size();) {
        const std::uint64_t p = window.offset + i;
        // A cluster that starts in the bytes before the row has its text dropped by Put, and the
        // cells it covers in the row stay empty.
        const DecodedChar decoded = DecodeIscii(bytes.subspan(i));
        if (decoded.valid) {
            cells.Put(p, decoded.text);
            // The loop moves on only by this length, so a valid result must report at least one
            // byte.
            i += static_cast<std::size_t>(decoded.byteLength);
        } else {
            cells.FullStop(p);
            ++i;
        }
    }
    return cells.Take();
}

} // namespace

TextCells BuildTextCells(const IReadOnlyDocument* document, std::uint64_t rowStart,
                         std::span<const std::uint8_t> rowBytes, EncodingId encoding, SyncCache& cache) {
    if (rowBytes.empty()) return {};
    switch (FamilyOf(encoding)) {
    case EncodingFamily::Utf8:
        // Without a document, UTF-8 and the double-byte families show plain ASCII, as a row alone
        // does not tell whether it begins inside a character.
        return document ? BuildUtf8(*document, rowStart, rowBytes.size()) : BuildAscii(rowBytes);
    case EncodingFamily::Utf16Le:
        return BuildUtf16(rowBytes, false);
    case EncodingFamily::Utf16Be:
        return BuildUtf16(rowBytes, true);
    case EncodingFamily::ShiftJis:
        return document ? BuildShiftJis(*document, rowStart, rowBytes.size(), cache) : BuildAscii(rowBytes);
    case EncodingFamily::DoubleByte:
        return document ? BuildDoubleByte(*document, rowStart, rowBytes.size(), encoding, cache) : BuildAscii(rowBytes);
    case EncodingFamily::CombiningMarks:
        return BuildWithMarks(document, rowStart, rowBytes, encoding);
    case EncodingFamily::Iscii:
        return BuildClusters(document, rowStart, rowBytes);
    default:
        return BuildAscii(rowBytes);
    }
}

} // namespace ztr
