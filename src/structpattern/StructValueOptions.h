#pragma once

#include "settings/ValueFormats.h"

namespace ztr {

// How the struct view formats values. Ascii shows character arrays as text (escaped where a byte
// is not printable), any other array as bytes.
struct StructValueOptions {
    ByteArrayFormat byteArrayFormat = ByteArrayFormat::Ascii;
    ByteOrder byteOrder = ByteOrder::Little;
    NumericBase numericBase = NumericBase::Hex;
};

} // namespace ztr
