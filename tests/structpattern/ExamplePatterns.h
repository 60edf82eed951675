#pragma once
// The example pattern files shipped with the program, copied beside the test executable.

#include <string>
#include <vector>

namespace ztr::test {

inline std::wstring ExamplePatternPath(const std::wstring& name) { return L"patterns\\" + name; }

inline std::vector<std::wstring> ExamplePatternFiles() {
    return {L"bmp.zsp", L"pe64.zsp", L"zip_local_header.zsp", L"wav.zsp"};
}

} // namespace ztr::test
