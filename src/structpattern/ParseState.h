#pragma once

#include "structpattern/PatternToken.h"
#include "structpattern/StructPatternFile.h"

#include <cstdint>
#include <stop_token>
#include <string>
#include <unordered_map>
#include <vector>

namespace ztr {

struct TypeRef {
    std::wstring typeText; // type words as written, joined by single spaces
    std::wstring normalizedType;
    std::uint32_t pointerDepth = 0;
    bool isSigned = false;
};

struct MemberDecl {
    std::wstring name;
    TypeRef type;
    std::uint64_t arrayCount = 1; // 0 for a flexible array
    bool flexible = false;
    std::uint32_t line = 0;
    std::uint32_t column = 0;
};

struct StructDecl {
    std::wstring tag;
    std::wstring alias;
    std::vector<MemberDecl> members;
};

// Everything one load knows between tokenizing and layout.
struct ParseState : TypeSizes {
    std::vector<PatternToken> tokens;
    std::uint64_t index = 0;
    std::wstring source;

    bool entryExplicit = false;
    std::wstring entryName;

    std::vector<StructDecl> structs;
    std::unordered_map<std::wstring, TypeRef> typedefs;        // normalised alias -> type
    std::unordered_map<std::wstring, std::size_t> structNames; // normalised name -> struct index

    std::wstring error;
    // A load that is no longer wanted stops at the next declaration or struct.
    std::stop_token stop;
};

} // namespace ztr
