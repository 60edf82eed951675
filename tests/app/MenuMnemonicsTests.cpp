// Access keys for menu labels: one per label, unique among siblings, in any script.
#include "app/MenuMnemonics.h"

#include <gtest/gtest.h>

namespace ztr {
namespace {

TEST(MenuMnemonics, OneKeyPerLabelUniqueAmongSiblings) {
    struct Case {
        std::vector<MenuLabel> labels;
        std::vector<std::wstring> expected;
    };
    const Case cases[] = {
        // Word starts first, then any letter; the key text after a tab is left alone.
        {{{L"Save\tCtrl+S", L""}, {L"Save As...\tCtrl+Shift+S", L""}, {L"Close", L""}},
         {L"&Save\tCtrl+S", L"Save &As...\tCtrl+Shift+S", L"&Close"}},
        {{{L"Copy", L""}, {L"Cut", L""}, {L"Clear", L""}}, {L"&Copy", L"C&ut", L"C&lear"}},
        // A literal ampersand stays visible; a recent file's number is its key.
        {{{L"1 C:\\R&D\\a.bin", L""}, {L"2 D:\\b.bin", L""}}, {L"&1 C:\\R&&D\\a.bin", L"&2 D:\\b.bin"}},
        // Cyrillic letters serve as keys.
        {{{L"Файл", L"File"}, {L"Правка", L"Edit"}}, {L"&Файл", L"&Правка"}},
        // Scripts without such letters take the English label's letter in parentheses.
        {{{L"ファイル", L"File"}, {L"編集", L"Edit"}, {L"表示", L"View"}, {L"終了", L"Exit"}},
         {L"ファイル(&F)", L"編集(&E)", L"表示(&V)", L"終了(&X)"}},
        // Without a hint, the first free letter.
        {{{L"日本語", L""}, {L"中文", L""}}, {L"日本語(&A)", L"中文(&B)"}},
    };
    for (const Case& c : cases) EXPECT_EQ(AssignMnemonics(c.labels), c.expected) << c.expected.front();
}

} // namespace
} // namespace ztr
