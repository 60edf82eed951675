#include "structpattern/ui/DefinitionFileDialog.h"

#include "i18n/StringTable.h"

#include <commdlg.h>

#include <vector>

namespace ztr {

bool ShowDefinitionOpenDialog(HWND owner, std::wstring& path)
{
    static constexpr wchar_t kFilter[] = L"Zantor Struct Pattern (*.zsp)\0*.zsp\0All Files (*.*)\0*.*\0";
    std::vector<wchar_t> buffer(32768, L'\0');
    const std::wstring title = LookupText("dialog.struct_definition.title");
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = kFilter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = buffer.data();
    ofn.nMaxFile = static_cast<DWORD>(buffer.size());
    ofn.lpstrTitle = title.c_str();
    ofn.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
    if (!GetOpenFileNameW(&ofn))
        return false;
    path.assign(buffer.data());
    return !path.empty();
}

} // namespace ztr
