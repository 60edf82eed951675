#pragma once

#include "structpattern/ParseState.h"
#include "structpattern/StructPatternFile.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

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

// Where typedef chains end, each alias followed once: resolving every member of a file costs time in
// proportion to the file, however long its chains are.
class TypedefEnds {
public:
    explicit TypedefEnds(const ParseState& state) : state(state) {}
    // The type the chain from `type` stops at (a built-in name, a pointer or any other name);
    // nullptr when the chain runs into a cycle.
    const TypeRef* End(const TypeRef& type);

private:
    const ParseState& state;
    std::unordered_map<std::wstring, const TypeRef*> ends; // alias -> end of its chain, nullptr for a cycle
};

// Resolves built-in names, typedef chains, pointers and struct names. Messages carry no position.
std::optional<ResolvedType> ResolveType(const ParseState& state, const TypeRef& type,
                                        const StructResolverFn& structResolver, std::wstring& error);
std::optional<ResolvedType> ResolveType(const ParseState& state, const TypeRef& type,
                                        const StructResolverFn& structResolver, std::wstring& error,
                                        TypedefEnds& typedefs);

// Lays out every struct of a parsed file into out.layouts and copies the directive values.
bool ResolveStructs(const ParseState& state, StructPatternFile& out, std::wstring& error);

} // namespace ztr
