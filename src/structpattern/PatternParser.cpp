/*
 * Turns the token list in a ParseState into struct declarations, typedefs, type-size settings and
 * an entry name. ParsePattern drives a Parser that handles one top-level declaration per call and
 * moves the shared state.index forward. Member lists and plain typedefs are first cut out as a
 * span up to the ';' and then checked by ParseDeclaration, which knows nothing of positions. Names
 * are recorded but type references are not resolved here, so a declaration may refer to one that
 * follows it. Parsing ends at the first error, and whatever was collected before it stays in the
 * state.
 */
#include "structpattern/PatternParser.h"

#include "structpattern/PatternMessages.h"
#include "structpattern/PatternNames.h"
#include "structpattern/PatternNumber.h"

#include <algorithm>
#include <initializer_list>
#include <span>
#include <string_view>

namespace ztr {
namespace {

using TokenSpan = std::span<const PatternToken>;

bool IsPunct(const PatternToken& t, wchar_t c) {
    return t.kind == TokenKind::Punctuation && t.text.size() == 1 && t.text[0] == c;
}

// Syntax of one declarator list without its ';'. Messages are unpositioned; the caller positions them.
bool ParseDeclaration(TokenSpan tokens, TypeRef& type, std::wstring& name, std::uint64_t& arrayCount, bool& flexible,
                      std::wstring& error) {
    // A stray ';' in a struct body ends up here, as its token list is empty.
    if (tokens.empty()) {
        error = L"Empty declaration.";
        return false;
    }
    // Commas are looked for first; otherwise "int a, b" would take b as the name and blame the
    // comma as unsupported syntax.
    for (const PatternToken& t : tokens) {
        if (IsPunct(t, L',')) {
            error = L"Multiple declarators are not supported in v1.";
            return false;
        }
    }
    std::size_t nameIndex = tokens.size();
    // The last identifier is the name, so in "unsigned int x[4]" it is x and the words before it
    // form the type. A named count such as x[N] makes N the name and then fails on the ']' that
    // follows.
    for (std::size_t i = tokens.size(); i-- > 0;) {
        if (tokens[i].kind == TokenKind::Identifier) {
            nameIndex = i;
            break;
        }
    }
    if (nameIndex == tokens.size()) {
        error = L"Declaration name was not found.";
        return false;
    }

    const TokenSpan after = tokens.subspan(nameIndex + 1);
    // A declaration without brackets counts as one element.
    arrayCount = 1;
    flexible = false;
    if (!after.empty()) {
        if (!IsPunct(after[0], L'[')) {
            error = L"Unexpected tokens after declaration name.";
            return false;
        }
        if (after.size() >= 2 && IsPunct(after[1], L']')) {
            if (after.size() > 2) {
                error = L"Unexpected tokens after flexible array declaration.";
                return false;
            }
            // x[0] also yields a count of 0, so the flexible flag is what tells x[] apart from it.
            arrayCount = 0;
            flexible = true;
        } else if (after.size() >= 3 && after[1].kind == TokenKind::Number && IsPunct(after[2], L']')) {
            if (!ParsePatternNumber(after[1].text, arrayCount)) {
                error = L"Invalid array count.";
                return false;
            }
            if (after.size() > 3) {
                error = L"Unexpected tokens after array declaration.";
                return false;
            }
        } else {
            error = L"Invalid array declaration.";
            return false;
        }
    }

    TypeRef result;
    for (std::size_t i = 0; i < nameIndex; ++i) {
        const PatternToken& t = tokens[i];
        // Stars are counted and left out of the type text: "char **p" gives "char" with a pointer
        // depth of 2.
        if (IsPunct(t, L'*')) {
            ++result.pointerDepth;
        } else if (t.kind == TokenKind::Identifier) {
            if (!result.typeText.empty()) result.typeText += L' ';
            result.typeText += t.text;
        } else {
            error = L"Unsupported declaration syntax.";
            return false;
        }
    }
    if (result.typeText.empty()) {
        error = L"Type specifier was not found.";
        return false;
    }
    // Signedness is judged from the normalized base type, whatever the pointer depth.
    result.normalizedType = NormalizePatternName(result.typeText);
    result.isSigned = IsSignedTypeName(result.normalizedType);
    // type and name are written only on success, while arrayCount and flexible may already have
    // changed when a later check fails.
    type = std::move(result);
    name = tokens[nameIndex].text;
    return true;
}

// Recursive-descent parser over the caller's state. A Parse method that returns true leaves
// state.index just behind what it consumed; one that returns false has set state.error.
class Parser {
public:
    explicit Parser(ParseState& s) : state(s) {}

    bool ParseTopLevel() {
        // Only looks at the token. The chosen method consumes its own keyword, so the '@' or word
        // must still be current when it starts.
        const PatternToken& t = Current();
        if (IsPunct(t, L'@')) return ParseDirective();
        if (t.kind == TokenKind::Identifier) {
            const std::wstring word = NormalizePatternName(t.text);
            if (word == L"typedef") return ParseTypedef();
            if (word == L"struct") return ParseStructDeclaration(false);
        }
        return FailAt(t, L"Unsupported top-level declaration.");
    }

private:
    const PatternToken& Current() const { return state.tokens[static_cast<std::size_t>(state.index)]; }
    // Never steps past the last token, which keeps Current() valid even after repeated calls at
    // the end.
    void Advance() {
        if (state.index + 1 < state.tokens.size()) ++state.index;
    }
    bool AtEnd() const { return Current().kind == TokenKind::End; }

    // Returns false so that callers can report and leave in one statement. The message is stored
    // as given, without a position.
    bool Fail(std::wstring message) {
        state.error = std::move(message);
        return false;
    }
    bool FailAt(std::uint32_t line, std::uint32_t column, const std::wstring& message) {
        return Fail(FormatPatternError(state.source, line, column, message));
    }
    bool FailAt(const PatternToken& t, const std::wstring& message) { return FailAt(t.line, t.column, message); }

    bool AcceptKeyword(std::wstring_view word) {
        // Consumes the token only on a match. The word passed in must already be in normalized
        // form, since only the token's text is normalized here.
        const PatternToken& t = Current();
        if (t.kind != TokenKind::Identifier || NormalizePatternName(t.text) != word) return false;
        Advance();
        return true;
    }

    // Tokens from the current one up to (not including) the next ';' or End.
    TokenSpan CollectUntilSemicolon(const PatternToken** brace) {
        // The span points into state.tokens, which the parser never changes, so it stays valid
        // while the index moves on. The caller must check for the ';' and step over it.
        const std::size_t first = static_cast<std::size_t>(state.index);
        while (!AtEnd() && !IsPunct(Current(), L';')) {
            // Keeps the first '{' only, so the error about a nested struct points at where its
            // body opens.
            if (brace && !*brace && IsPunct(Current(), L'{')) *brace = &Current();
            Advance();
        }
        return TokenSpan(state.tokens).subspan(first, static_cast<std::size_t>(state.index) - first);
    }

    bool ParseDirective() {
        // The '@' token is kept because errors about the directive as a whole are placed there
        // rather than at the value.
        const PatternToken at = Current();
        Advance();
        if (Current().kind != TokenKind::Identifier) return FailAt(at, L"Expected directive name.");
        const std::wstring name = NormalizePatternName(Current().text);
        Advance();

        // The name is stored without looking it up, so @entry may come before the struct it names.
        // Directives take no ';': parsing resumes right after the name or number.
        if (name == L"entry") {
            if (Current().kind == TokenKind::Identifier && NormalizePatternName(Current().text) == L"struct") {
                Advance();
                if (Current().kind != TokenKind::Identifier)
                    return FailAt(Current(), L"Expected struct name after @entry struct.");
                state.entryName = L"struct " + Current().text;
                Advance();
            } else if (Current().kind == TokenKind::Identifier) {
                state.entryName = Current().text;
                Advance();
            } else {
                return FailAt(Current(), L"Expected type name after @entry.");
            }
            // Reached only after a name was read. A later @entry replaces the name of an earlier
            // one.
            state.entryExplicit = true;
            return true;
        }

        // The number is read before the directive name is checked, so an unknown directive without
        // a number is reported as lacking its value.
        if (Current().kind != TokenKind::Number) return FailAt(Current(), L"Expected numeric directive value.");
        std::uint64_t value = 0;
        if (!ParsePatternNumber(Current().text, value)) return FailAt(Current(), L"Invalid directive number.");
        Advance();

        for (const TypeSizeDirective& rule : kTypeSizeDirectives) {
            // The name is normalized by now, so a table entry matches only if it is spelled in
            // that form.
            if (rule.name != name) continue;
            if (std::find(rule.allowed.begin(), rule.allowed.end(), value) == rule.allowed.end())
                return FailAt(at, L"Directive value is not allowed.");
            // The table holds pointers to members, so one loop can set each of the size fields;
            // repeating a directive overwrites its value.
            state.*rule.field = value;
            return true;
        }
        return FailAt(at, L"Unknown directive.");
    }

    // Handles a struct with a body, with or without typedef, and the body-less "typedef struct Foo
    // Bar;". typedefForm matters only for the latter, so a name after the '}' becomes an alias in
    // either case.
    bool ParseStructDeclaration(bool typedefForm) {
        const PatternToken at = Current();
        if (!AcceptKeyword(L"struct")) return FailAt(at, L"Expected 'struct'.");
        std::wstring tag;
        if (Current().kind == TokenKind::Identifier) {
            tag = Current().text;
            Advance();
        }

        if (IsPunct(Current(), L'{')) {
            Advance();
            StructDecl decl;
            decl.tag = std::move(tag);
            if (!ParseStructBody(decl)) return false;
            if (Current().kind == TokenKind::Identifier) {
                decl.alias = Current().text;
                Advance();
            }
            if (!IsPunct(Current(), L';')) return FailAt(Current(), L"Expected ';' after struct declaration.");
            Advance();
            // structNames refers to structs by position, so the index is taken just before the
            // push that fills it.
            const std::size_t index = state.structs.size();
            state.structs.push_back(std::move(decl));
            const StructDecl& added = state.structs.back();
            // Both names lead to the same struct, and either may be empty. A name clash is found
            // after the push, so the struct stays in the list although the parse fails.
            return RegisterStructName(added.tag, index) && RegisterStructName(added.alias, index);
        }

        if (!typedefForm || tag.empty()) return FailAt(at, L"Unsupported struct declaration.");
        // A star is not an identifier, so "typedef struct Foo *P;" stops here.
        if (Current().kind != TokenKind::Identifier) return FailAt(Current(), L"Expected typedef alias name.");
        const std::wstring alias = Current().text;
        Advance();
        if (!IsPunct(Current(), L';')) return FailAt(Current(), L"Expected ';' after typedef.");
        Advance();
        TypeRef type;
        // Foo is kept as the text "struct Foo" and not looked up, so it may be declared further
        // down.
        type.typeText = L"struct " + tag;
        type.normalizedType = NormalizePatternName(type.typeText);
        return RegisterTypedef(alias, type);
    }

    bool ParseStructBody(StructDecl& decl) {
        // Without this check, and the one at the loop's end, text that stops inside a body would
        // be reported as a missing ';' instead of a missing '}'.
        if (AtEnd()) return Fail(L"Expected '}' to close struct body.");
        while (!IsPunct(Current(), L'}')) {
            const PatternToken* brace = nullptr;
            // Collecting does not stop at '}', so in "struct A { int x };" the list is "int x }"
            // and fails as unexpected tokens after the name.
            const TokenSpan list = CollectUntilSemicolon(&brace);
            if (brace) return FailAt(*brace, L"Inline nested struct declarations are not supported.");
            if (!IsPunct(Current(), L';')) return FailAt(Current(), L"Expected ';' after member declaration.");
            Advance();

            MemberDecl member;
            std::wstring error;
            // An empty list has no token to point at, so the error goes to the token after the
            // ';'.
            if (!ParseDeclaration(list, member.type, member.name, member.arrayCount, member.flexible, error))
                return FailAt(list.empty() ? Current() : list.front(), error);
            // front() is valid here because ParseDeclaration rejects an empty list.
            member.line = list.front().line;
            member.column = list.front().column;
            decl.members.push_back(std::move(member));
            if (AtEnd()) return Fail(L"Expected '}' to close struct body.");
        }
        Advance();
        return true;
    }

    bool ParseTypedef() {
        const PatternToken at = Current();
        if (!AcceptKeyword(L"typedef")) return FailAt(at, L"Expected 'typedef'.");
        // Peeks without advancing, because ParseStructDeclaration expects to consume 'struct'
        // itself.
        if (Current().kind == TokenKind::Identifier && NormalizePatternName(Current().text) == L"struct")
            return ParseStructDeclaration(true);

        const TokenSpan list = CollectUntilSemicolon(nullptr);
        if (!IsPunct(Current(), L';')) return FailAt(Current(), L"Expected ';' after typedef declaration.");
        Advance();

        TypeRef type;
        std::wstring name;
        std::uint64_t arrayCount = 1;
        bool flexible = false;
        std::wstring error;
        if (!ParseDeclaration(list, type, name, arrayCount, flexible, error))
            return FailAt(list.empty() ? at : list.front(), error);
        // Only the type is registered and a count would be lost, so [4], [0] and [] are refused.
        if (arrayCount != 1 || flexible) return FailAt(at, L"Typedef arrays are not supported.");
        return RegisterTypedef(name, type);
    }

    // Stores each name twice, as "foo" and "struct foo", so that either spelling finds the struct.
    // Keys are normalized, so Foo and FOO clash.
    bool RegisterStructName(const std::wstring& name, std::size_t index) {
        if (name.empty()) return true;
        const auto [it, inserted] = state.structNames.try_emplace(NormalizePatternName(name), index);
        if (!inserted) {
            // 'typedef struct Foo { ... } Foo;' names one struct twice; only another struct is a clash.
            if (it->second == index) return true;
            return Fail(L"Duplicate struct type name: " + name);
        }
        state.structNames.try_emplace(NormalizePatternName(L"struct " + name), index);
        return true;
    }

    bool RegisterTypedef(const std::wstring& alias, const TypeRef& type) {
        // A repeated alias is an error even when both typedefs name the same type. Struct names
        // live in a separate map that is not consulted here.
        if (!state.typedefs.try_emplace(NormalizePatternName(alias), type).second)
            return Fail(L"Duplicate typedef name: " + alias);
        return true;
    }

    ParseState& state;
};

} // namespace

// Expects a normalized name, as the prefixes are matched in lower case. Whatever is not listed
// counts as signed, including char and struct names.
bool IsSignedTypeName(const std::wstring& normalized) {
    const std::wstring_view n = normalized;
    if (n.starts_with(L"uint") || n.starts_with(L"unsigned")) return false;
    return n != L"float" && n != L"double" && n != L"void";
}

bool ParsePattern(ParseState& state) {
    // A default token is an End token, so an empty list parses as an empty pattern. With the index
    // clamped below, the parser always has a current token.
    if (state.tokens.empty()) state.tokens.push_back(PatternToken{});
    if (state.index >= state.tokens.size()) state.index = state.tokens.size() - 1;
    Parser parser(state);
    while (state.tokens[static_cast<std::size_t>(state.index)].kind != TokenKind::End) {
        // Cancellation is noticed between top-level declarations, not inside one.
        if (state.stop.stop_requested()) {
            state.error = kPatternLoadCanceled;
            return false;
        }
        if (!parser.ParseTopLevel()) return false;
    }
    return true;
}

} // namespace ztr
