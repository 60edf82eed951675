/*
 * Shows the system open dialog for *.zsp files and starts it in the examples folder beside the
 * program when that folder exists. The caller's path is written only after the dialog reports
 * success, so a cancelled dialog leaves it untouched.
 */
#include "structpattern/ui/DefinitionFileDialog.h"

#include "i18n/StringTable.h"
#include "settings/ModulePath.h"
#include "ui/FileDialogFilter.h"

#include "ui/CommonDialogs.h"

#include <filesystem>
#include <system_error>
#include <vector>

namespace ztr {

std::wstring ExamplePatternDirectory(const std::wstring& programDirectory) {
    if (programDirectory.empty()) return {};
    const std::filesystem::path directory = std::filesystem::path(programDirectory) / L"examples" / L"patterns";
    std::error_code error;
    // The error_code overload does not throw, so a folder that cannot be queried counts as
    // missing.
    if (!std::filesystem::is_directory(directory, error) || error) return {};
    return directory.wstring();
}

bool ShowDefinitionOpenDialog(HWND owner, std::wstring& path) {
    const std::wstring filter = BuildFileFilter(
        {{LookupText("dialog.filter.struct_definitions"), L"*.zsp"}, {LookupText("dialog.filter.all_files"), L"*.*"}});
    // Zero-filled so that the dialog opens with no file name preset. The structure below holds
    // plain pointers into this buffer and the strings around it, so they must all outlive the
    // dialog call.
    std::vector<wchar_t> buffer(32768, L'\0');
    const std::wstring title = LookupText("dialog.struct_definition.title");
    // Windows itself prefers the folder the user last chose over this one on later openings.
    const std::wstring examples = ExamplePatternDirectory(ModuleDirectory().value_or(std::wstring()));
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = buffer.data();
    ofn.nMaxFile = static_cast<DWORD>(buffer.size());
    ofn.lpstrTitle = title.c_str();
    ofn.lpstrInitialDir = examples.empty() ? nullptr : examples.c_str();
    ofn.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
    if (!ShowOpenFileDialog(ofn)) return false;
    path.assign(buffer.data());
    return !path.empty();
}

} // namespace ztr
