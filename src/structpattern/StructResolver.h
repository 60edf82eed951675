#pragma once

#include "structpattern/ParseState.h"
#include "structpattern/StructPatternFile.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace ztr {

// Structs may be nested at most this deep.
inline constexpr std::uint64_t kMaxStructNesting = 128;

struct ResolvedStructInfo {
    std::uint64_t size = 0;
    std::uint64_t alignment = 1;
    std::uint64_t depth = 1;
};

struct ResolvedType {
    std::uint64_t depth = 0;
    std::uint64_t size = 0;
    std::uint64_t alignment = 1;
    ValueKind kind = ValueKind::Integer;
    std::wstring structName;
    bool isSigned = false;
};

// Maps a struct index to its size facts; may set the error when it yields nothing.
using StructResolverFn = std::function<std::optional<ResolvedStructInfo>(std::size_t index, std::wstring& error)>;

// Resolves built-in names, typedef chains, pointers and struct names. Messages carry no position.
std::optional<ResolvedType> ResolveType(const ParseState& state, const TypeRef& type,
                                        const StructResolverFn& structResolver, std::wstring& error);

// Lays out every struct of a parsed file into out.layouts and copies the directive values.
bool ResolveStructs(const ParseState& state, StructPatternFile& out, std::wstring& error);

} // namespace ztr
