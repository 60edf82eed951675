#pragma once

#include "settings/ValueFormats.h"

namespace ztr {

// How the struct view formats values.
struct StructValueOptions {
    ByteArrayFormat byteArrayFormat = ByteArrayFormat::Hex;
    ByteOrder byteOrder = ByteOrder::Little;
    NumericBase numericBase = NumericBase::Hex;
};

} // namespace ztr
