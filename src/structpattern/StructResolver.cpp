/*
 * Computes offsets, padding and sizes for parsed struct declarations. ResolveStructs walks the
 * members twice: first with a callback that only records which structs are embedded where, then,
 * in an order that puts embedded structs first, with one that lays them out. Both passes go
 * through ResolveType and share one TypedefEnds cache, so a typedef chain is walked once. Pointers
 * never lead to the struct they name, so only embedding by value creates an ordering constraint.
 */
#include "structpattern/StructResolver.h"

#include "structpattern/PatternMessages.h"
#include "structpattern/PatternParser.h"

#include <algorithm>
#include <limits>
#include <string_view>
#include <utility>

namespace ztr {
namespace {

constexpr std::uint64_t kMaxU64 = std::numeric_limits<std::uint64_t>::max();

struct BuiltinRule {
    std::wstring_view name;
    std::uint64_t TypeSizes::*sizeField; // null: fixed size
    // Used only when sizeField is null; the rows with a directive leave it 0.
    std::uint64_t fixedSize;
    ValueKind kind;
    bool signable; // also written "signed <name>" and "unsigned <name>"
};

// The void row has size 0, so the name resolves, but the layouter then refuses a plain void member
// as zero-sized.
const BuiltinRule kBuiltins[] = {
    {L"char", nullptr, 1, ValueKind::Integer, true},
    {L"int8_t", nullptr, 1, ValueKind::Integer, false},
    {L"uint8_t", nullptr, 1, ValueKind::Integer, false},
    {L"short", &TypeSizes::sizeof_short, 0, ValueKind::Integer, true},
    {L"int16_t", nullptr, 2, ValueKind::Integer, false},
    {L"uint16_t", nullptr, 2, ValueKind::Integer, false},
    {L"int", &TypeSizes::sizeof_int, 0, ValueKind::Integer, true},
    {L"int32_t", nullptr, 4, ValueKind::Integer, false},
    {L"uint32_t", nullptr, 4, ValueKind::Integer, false},
    {L"long", &TypeSizes::sizeof_long, 0, ValueKind::Integer, true},
    {L"long long", &TypeSizes::sizeof_long_long, 0, ValueKind::Integer, true},
    {L"int64_t", nullptr, 8, ValueKind::Integer, false},
    {L"uint64_t", nullptr, 8, ValueKind::Integer, false},
    {L"float", &TypeSizes::sizeof_float, 0, ValueKind::Float, false},
    {L"double", &TypeSizes::sizeof_double, 0, ValueKind::Double, false},
    {L"void", nullptr, 0, ValueKind::Integer, false},
};

// Expects a normalized name, since the comparison is exact. One leading sign word is cut off
// before the search: "unsigned long long" looks for "long long", while "unsigned float" meets a
// rule that is not signable and yields nothing.
std::optional<ResolvedType> BuiltinType(const ParseState& state, const std::wstring& normalized) {
    std::wstring_view name = normalized;
    const bool signedness = name.starts_with(L"signed ") || name.starts_with(L"unsigned ");
    if (signedness) name.remove_prefix(name.find(L' ') + 1);
    for (const BuiltinRule& rule : kBuiltins) {
        if (rule.name != name || (signedness && !rule.signable)) continue;
        ResolvedType t;
        t.size = rule.sizeField ? state.*rule.sizeField : rule.fixedSize;
        // Natural alignment equals the size. A size of 0 still needs alignment 1, because AlignUp
        // takes a remainder by it.
        t.alignment = t.size == 0 ? 1 : t.size;
        t.kind = rule.kind;
        // This needs the full name, as the sign word has already been cut from the view.
        t.isSigned = IsSignedTypeName(normalized);
        return t;
    }
    return std::nullopt;
}

// A pointer becomes an unsigned integer of pointer_size bytes whatever it points to. The target
// name is not looked up, which lets a struct hold a pointer to itself.
ResolvedType PointerType(const ParseState& state) {
    ResolvedType t;
    t.size = state.pointer_size;
    t.alignment = std::max<std::uint64_t>(state.pointer_size, 1);
    return t;
}

const std::wstring& DisplayName(const StructDecl& decl) { return decl.alias.empty() ? decl.tag : decl.alias; }

// The gap flag is what identifies such a row. Its kind is Struct although it names no struct, so
// code that reads rows must test gap before relying on kind.
LayoutRow GapRow(std::uint64_t offset, std::uint64_t length) {
    LayoutRow row;
    row.name = L"<padding>";
    row.typeText = L"padding";
    row.normalizedType = L"padding";
    row.kind = ValueKind::Struct;
    row.offset = offset;
    row.elementSize = 1;
    row.totalSize = length;
    row.elementCount = length;
    row.gap = true;
    return row;
}

// Rounds up to a multiple of a (a >= 1); false on overflow.
bool AlignUp(std::uint64_t value, std::uint64_t a, std::uint64_t& result) {
    const std::uint64_t rest = value % a;
    if (rest == 0) {
        result = value;
        return true;
    }
    const std::uint64_t need = a - rest;
    // Checked before the addition, which would otherwise wrap. For value 13 and a = 8 the rest is
    // 5 and need is 3, giving 16.
    if (value > kMaxU64 - need) return false;
    result = value + need;
    return true;
}

// Lays out structs on demand, each once; the caller's order makes every embedded struct ready first.
class StructLayouter {
public:
    // Keeps references to the state and the typedef cache, so both must outlive this object. The
    // three vectors are indexed like state.structs.
    StructLayouter(const ParseState& s, TypedefEnds& typedefs)
        : state(s), typedefs(typedefs), status(s.structs.size(), Status::NotStarted), infos(s.structs.size()),
          layouts(s.structs.size()) {}

    // Places the members in order: align the offset, add a gap row if it moved, add the member's
    // row, advance. With the default sizes, char a, int b, char c gives a at 0, a gap of 3 at 1, b
    // at 4, c at 8 and a tail gap of 3 at 9, for size 12 and alignment 4. A failed struct stays
    // InProgress, so the caller must stop at the first error.
    std::optional<ResolvedStructInfo> LayoutStruct(std::size_t index, std::wstring& error) {
        if (status[index] == Status::Done) return infos[index];
        // Stops endless recursion if a struct is reached again while its own members are being
        // laid out. ResolveStructs rejects such cycles earlier, through OrderByEmbedding.
        if (status[index] == Status::InProgress) {
            error = L"Direct recursive struct embedding is not allowed.";
            return std::nullopt;
        }
        status[index] = Status::InProgress;

        const StructDecl& decl = state.structs[index];
        StructLayout layout;
        layout.name = decl.alias.empty() ? (decl.tag.empty() ? std::wstring(L"<anonymous>") : decl.tag) : decl.alias;
        // Sized up front: rows grown step by step leave a trail of freed blocks that some heaps (Wine's)
        // search on every later allocation, which made large files load in minutes.
        layout.rows.reserve(decl.members.size() + 1);
        // A struct without nested structs has depth 1; built-in types and pointers report 0.
        std::uint64_t depth = 1;
        std::uint64_t offset = 0;
        std::uint64_t structAlign = 1;
        const StructResolverFn resolver = [this](std::size_t j, std::wstring& e) { return LayoutStruct(j, e); };

        for (std::size_t mi = 0; mi < decl.members.size(); ++mi) {
            const MemberDecl& m = decl.members[mi];
            // Sets the error with the member's position and returns nullopt, so each check below
            // can fail in a single return.
            auto failAt = [&](const std::wstring& message) {
                error = FormatPatternError(state.source, m.line, m.column, message);
                return std::nullopt;
            };
            if (m.flexible && mi + 1 != decl.members.size())
                return failAt(L"Flexible array member must be the last member.");
            const std::optional<ResolvedType> t = ResolveType(state, m.type, resolver, error, typedefs);
            if (!t) return std::nullopt;
            // A member type of depth 127 still passes and makes this struct 128 deep; one of depth
            // 128 is refused.
            if (t->depth >= kMaxStructNesting)
                return failAt(L"Struct nesting depth exceeds the supported limit (128).");
            depth = std::max(depth, t->depth + 1);

            // member_align is a cap, not a minimum: an 8-byte double under a cap of 4 goes to a
            // multiple of 4, while a char keeps alignment 1. The value 0 packs members without
            // gaps.
            const std::uint64_t a = state.member_align != 0 ? std::min(state.member_align, t->alignment) : 1;
            structAlign = std::max(structAlign, a);
            std::uint64_t aligned = 0;
            if (!AlignUp(offset, a, aligned))
                return failAt(L"Struct member alignment exceeds the supported size: " + m.name);
            if (aligned > offset) layout.rows.push_back(GapRow(offset, aligned - offset));

            // Dividing the limit avoids the wrap that multiplying first could cause, and the test
            // for size 0 must precede the division.
            if (!m.flexible && t->size != 0 && m.arrayCount > kMaxU64 / t->size)
                return failAt(L"Array size exceeds the supported size: " + m.name);
            // A flexible array adds no bytes, yet its alignment still counts: char n followed by
            // int data[] puts data at 4 and makes the struct 4 bytes long.
            const std::uint64_t total = m.flexible ? 0 : t->size * m.arrayCount;
            if (aligned > kMaxU64 - total)
                return failAt(L"Struct size exceeds the supported size at member: " + m.name);

            LayoutRow row;
            row.name = m.name;
            row.typeText = m.type.typeText;
            row.normalizedType = m.type.normalizedType;
            row.structName = t->structName;
            row.kind = t->kind;
            row.offset = aligned;
            row.elementSize = t->size;
            row.totalSize = total;
            row.elementCount = m.flexible ? 0 : m.arrayCount;
            row.flexible = m.flexible;
            row.pointer = m.type.pointerDepth > 0;
            row.isSigned = t->isSigned;
            // Refuses plain void, a struct without members and an array count of 0, since each
            // makes the total 0.
            if (total == 0 && !row.flexible && !row.pointer)
                return failAt(L"Unsupported zero-sized member type: " + m.name);
            layout.rows.push_back(std::move(row));
            offset = aligned + total;
        }

        // Padding the end to a multiple of the alignment keeps the elements of an array of this
        // struct aligned.
        const std::uint64_t finalAlign = state.member_align != 0 ? structAlign : 1;
        std::uint64_t size = 0;
        if (!AlignUp(offset, finalAlign, size)) {
            error = L"Struct alignment exceeds the supported size: " + layout.name;
            return std::nullopt;
        }
        if (size > offset) layout.rows.push_back(GapRow(offset, size - offset));
        layout.size = size;
        layout.alignment = structAlign;
        layouts[index] = std::move(layout);
        infos[index] = ResolvedStructInfo{size, structAlign, depth};
        status[index] = Status::Done;
        return infos[index];
    }

    // Moves the layouts out, so call it once, after the last LayoutStruct. They are in declaration
    // order, not layout order, and the loader relies on that.
    std::vector<StructLayout> TakeLayouts() { return std::move(layouts); }

private:
    enum class Status { NotStarted, InProgress, Done };
    const ParseState& state;
    TypedefEnds& typedefs;
    std::vector<Status> status;
    // An entry here or in layouts is meaningful only once the struct's status is Done.
    std::vector<ResolvedStructInfo> infos;
    std::vector<StructLayout> layouts;
};

// Orders the structs so that each follows every struct it embeds. Iterative, because untrusted files may
// nest far deeper than the machine stack allows.
bool OrderByEmbedding(const std::vector<std::vector<std::size_t>>& embeds, std::vector<std::size_t>& order,
                      std::wstring& error) {
    enum : std::uint8_t { Unvisited, InProgress, Done };
    std::vector<std::uint8_t> mark(embeds.size(), Unvisited);
    std::vector<std::pair<std::size_t, std::size_t>> stack; // struct, next edge
    order.clear();
    order.reserve(embeds.size());
    for (std::size_t root = 0; root < embeds.size(); ++root) {
        if (mark[root] != Unvisited) continue;
        mark[root] = InProgress;
        stack.emplace_back(root, 0);
        while (!stack.empty()) {
            // These refer into the top of the stack, and emplace_back below may move it. That is
            // why next is advanced before the push and neither name is used after it.
            auto& [node, next] = stack.back();
            if (next < embeds[node].size()) {
                const std::size_t target = embeds[node][next++];
                // The target is still on the current path, so it embeds itself directly or through
                // others.
                if (mark[target] == InProgress) {
                    error = L"Direct recursive struct embedding is not allowed.";
                    return false;
                }
                if (mark[target] == Unvisited) {
                    mark[target] = InProgress;
                    stack.emplace_back(target, 0);
                }
            } else {
                // A struct is appended only after all its edges are finished. If A embeds B and B
                // embeds C, the order is C, B, A.
                mark[node] = Done;
                order.push_back(node);
                stack.pop_back();
            }
        }
    }
    return true;
}

} // namespace

// Walks from alias to alias, then stores the end under each name walked. If B names A and A names
// int, asking for B caches int for both. The result is either the argument itself or an entry in
// state.typedefs; the argument is never cached, because then no alias was walked. So the cache
// does not depend on the lifetime of the member passed in.
const TypeRef* TypedefEnds::End(const TypeRef& type) {
    std::vector<const std::wstring*> walked;
    const TypeRef* current = &type;
    const TypeRef* end = nullptr;
    bool cycle = false;
    for (;;) {
        // A pointer inside the chain ends it. The starting type is exempt here; ResolveType
        // handles its pointers before calling.
        if (current != &type && current->pointerDepth > 0) {
            end = current;
            break;
        }
        if (BuiltinType(state, current->normalizedType)) {
            end = current;
            break;
        }
        if (const auto known = ends.find(current->normalizedType); known != ends.end()) {
            end = known->second;
            cycle = end == nullptr;
            break;
        }
        const auto alias = state.typedefs.find(current->normalizedType);
        if (alias == state.typedefs.end()) {
            end = current;
            break;
        }
        walked.push_back(&alias->first);
        // More steps than there are aliases means one was repeated. With two aliases that name
        // each other, the third step ends the walk.
        if (walked.size() > state.typedefs.size()) {
            cycle = true;
            break;
        }
        current = &alias->second;
    }
    // Names that merely lead into a cycle are stored as null too. A name walked twice is harmless,
    // since emplace keeps the first entry.
    for (const std::wstring* name : walked) ends.emplace(*name, cycle ? nullptr : end);
    return cycle ? nullptr : end;
}

// Uses a cache that lives for this call only; callers resolving many members should pass a shared
// one.
std::optional<ResolvedType> ResolveType(const ParseState& state, const TypeRef& type,
                                        const StructResolverFn& structResolver, std::wstring& error) {
    TypedefEnds typedefs(state);
    return ResolveType(state, type, structResolver, error, typedefs);
}

// Tries pointers, then built-in names, then structs, so a built-in name wins over a struct of the
// same name. Only an embedded struct reaches the callback, which supplies its size, alignment and
// depth.
std::optional<ResolvedType> ResolveType(const ParseState& state, const TypeRef& type,
                                        const StructResolverFn& structResolver, std::wstring& error,
                                        TypedefEnds& typedefs) {
    if (type.pointerDepth > 0) return PointerType(state);
    const TypeRef* current = typedefs.End(type);
    if (current == nullptr) {
        error = L"Cyclic typedef alias detected: " + type.typeText;
        return std::nullopt;
    }
    if (current->pointerDepth > 0) return PointerType(state);
    if (std::optional<ResolvedType> builtin = BuiltinType(state, current->normalizedType)) return builtin;

    const auto named = state.structNames.find(current->normalizedType);
    if (named == state.structNames.end()) {
        error = L"Unknown type: " + current->typeText;
        return std::nullopt;
    }
    std::wstring resolverError;
    const std::optional<ResolvedStructInfo> info = structResolver(named->second, resolverError);
    if (!info) {
        error = resolverError.empty() ? L"Failed to resolve struct size for type: " + current->typeText
                                      : std::move(resolverError);
        return std::nullopt;
    }
    ResolvedType t;
    t.kind = ValueKind::Struct;
    t.size = info->size;
    t.depth = info->depth;
    t.alignment = std::max<std::uint64_t>(info->alignment, 1);
    t.structName = DisplayName(state.structs[named->second]);
    return t;
}

bool ResolveStructs(const ParseState& state, StructPatternFile& out, std::wstring& error) {
    const std::size_t count = state.structs.size();

    TypedefEnds typedefs(state);
    std::vector<std::vector<std::size_t>> embeds(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (state.stop.stop_requested()) {
            error = kPatternLoadCanceled;
            return false;
        }
        const StructResolverFn record = [&embeds, i](std::size_t j, std::wstring&) {
            embeds[i].push_back(j);
            return std::optional<ResolvedStructInfo>(ResolvedStructInfo{0, 1, 0});
        };
        for (const MemberDecl& m : state.structs[i].members) {
            if (!ResolveType(state, m.type, record, error, typedefs)) return false;
        }
    }

    std::vector<std::size_t> order;
    if (!OrderByEmbedding(embeds, order, error)) return false;

    StructLayouter layouter(state, typedefs);
    for (const std::size_t index : order) {
        // Cancellation is checked between structs, so a struct already being laid out is finished
        // first.
        if (state.stop.stop_requested()) {
            error = kPatternLoadCanceled;
            return false;
        }
        if (!layouter.LayoutStruct(index, error)) return false;
    }

    // Copies only the TypeSizes part of the state. The output is first written here, after every
    // struct has succeeded.
    static_cast<TypeSizes&>(out) = state;
    out.layouts = layouter.TakeLayouts();
    return true;
}

} // namespace ztr
