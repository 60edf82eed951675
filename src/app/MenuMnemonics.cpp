#include "app/MenuMnemonics.h"

#include <windows.h>

#include <cwctype>
#include <set>

namespace ztr {
namespace {

// Letters and digits that a keyboard types directly: Latin, Greek, Cyrillic and the like, not the
// ideographs, kana and hangul that an input method composes.
bool CanBeAccessKey(wchar_t c) { return c < 0x2E80 && IsCharAlphaNumericW(c) != FALSE; }

wchar_t KeyOf(wchar_t c) { return static_cast<wchar_t>(std::towupper(c)); }

std::wstring Escaped(const std::wstring& text) {
    std::wstring out;
    for (wchar_t c : text) {
        if (c == L'&') out += L'&';
        out += c;
    }
    return out;
}

// Word starts first, then any other position; npos when every candidate is taken.
std::size_t ChooseKey(const std::wstring& text, const std::set<wchar_t>& used) {
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            const wchar_t c = text[i];
            if (!CanBeAccessKey(c) || used.count(KeyOf(c)) != 0) continue;
            const bool wordStart = i == 0 || !CanBeAccessKey(text[i - 1]);
            if (pass == 0 && !wordStart) continue;
            return i;
        }
    }
    return std::wstring::npos;
}

} // namespace

std::vector<std::wstring> AssignMnemonics(const std::vector<MenuLabel>& labels) {
    std::vector<std::wstring> out;
    std::set<wchar_t> used;
    for (const MenuLabel& label : labels) {
        // The shortcut text after a tab takes no access key.
        const std::size_t tab = label.text.find(L'\t');
        const std::wstring name = label.text.substr(0, tab);
        const std::wstring tail = tab == std::wstring::npos ? std::wstring() : label.text.substr(tab);
        const std::size_t at = ChooseKey(name, used);
        if (at != std::wstring::npos) {
            used.insert(KeyOf(name[at]));
            out.push_back(Escaped(name.substr(0, at)) + L"&" + Escaped(name.substr(at)) + tail);
            continue;
        }
        wchar_t key = 0;
        if (const std::size_t h = ChooseKey(label.hint, used); h != std::wstring::npos && label.hint[h] < 0x80)
            key = KeyOf(label.hint[h]);
        for (wchar_t c = L'A'; key == 0 && c <= L'Z'; ++c)
            if (used.count(c) == 0) key = c;
        if (key == 0) {
            out.push_back(Escaped(name) + tail);
            continue;
        }
        used.insert(key);
        out.push_back(Escaped(name) + L"(&" + std::wstring(1, key) + L")" + tail);
    }
    return out;
}

} // namespace ztr
