// Access keys for menu labels in any language, chosen per menu so that siblings never share one.
#pragma once

#include <string>
#include <vector>

namespace ztr {

struct MenuLabel {
    std::wstring text; // as shown, without an access key; "&" stands for itself
    std::wstring hint; // the English label, whose letters serve scripts without letters of their own
};

// One label per entry with "&" before its access key (and every literal "&" doubled): a letter or
// digit of the label, word starts first; for labels in scripts without such letters (Chinese,
// Japanese, Korean) the key is appended as "(&X)", X taken from the hint when free.
std::vector<std::wstring> AssignMnemonics(const std::vector<MenuLabel>& labels);

} // namespace ztr
