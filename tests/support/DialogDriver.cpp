/*
 * Runs a list of steps from a 30 ms thread timer while a modal dialog holds the thread, and finds
 * windows and reads their text. The timer callback is given no pointer to its script, so it
 * reaches it through one shared variable. Past the deadline, ticks run no more steps and ask the
 * thread's dialogs to close instead.
 */
#include "DialogDriver.h"

#include <vector>

namespace ztr::test {
namespace {

TimerScript* activeScript = nullptr;

BOOL CALLBACK CloseThreadWindow(HWND window, LPARAM) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    // Searching back from position 0 can match only at the start, so this is a prefix test.
    if (std::wstring(name).rfind(L"Zantor.", 0) == 0 || std::wstring(name) == L"#32770")
        PostMessageW(window, WM_CLOSE, 0, 0);
    return TRUE;
}

struct Finder {
    const wchar_t* className;
    HWND found;
};

BOOL CALLBACK FindThreadWindow(HWND window, LPARAM parameter) {
    auto* finder = reinterpret_cast<Finder*>(parameter);
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    // A window still hidden does not match, so a step can return false and look again on a later
    // tick.
    if (std::wstring(name) == finder->className && IsWindowVisible(window)) {
        finder->found = window;
        return FALSE;
    }
    return TRUE;
}

} // namespace

TimerScript::TimerScript(std::vector<Step> list, DWORD timeoutMs) : steps(std::move(list)) {
    deadline = GetTickCount64() + timeoutMs;
    activeScript = this;
    timer = SetTimer(nullptr, 0, 30, &TimerScript::Tick);
}

TimerScript::~TimerScript() {
    KillTimer(nullptr, timer);
    // A script built later may have taken the pointer over and still needs it.
    if (activeScript == this) activeScript = nullptr;
}

// A step that returns false keeps its place: with next at 1, step 1 runs again on the following
// tick. Steps that return true follow one another within the same tick.
void CALLBACK TimerScript::Tick(HWND, UINT, UINT_PTR, DWORD) {
    TimerScript* script = activeScript;
    if (script == nullptr) return;
    if (GetTickCount64() > script->deadline) {
        // Never leave a test hanging in a dialog loop.
        script->timedOut = true;
        // Repeated on each late tick, so a dialog that opens after this one is closed too.
        EnumThreadWindows(GetCurrentThreadId(), &CloseThreadWindow, 0);
        return;
    }
    while (!script->Finished() && script->steps[script->next]()) ++script->next;
}

HWND FindDialog(const wchar_t* className) {
    Finder finder{className, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), &FindThreadWindow, reinterpret_cast<LPARAM>(&finder));
    return finder.found;
}

HWND FindMessageBox() { return FindDialog(L"#32770"); }

std::wstring TextOf(HWND window) {
    // Of any length: a message with several paragraphs runs past a fixed buffer. Another process's
    // window answers WM_GETTEXT too.
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length)) return {};
    // One unit more for the terminator: length 5 gives 6. The zero fill makes a failed WM_GETTEXT
    // return an empty string.
    std::vector<wchar_t> buffer(static_cast<std::size_t>(length) + 1, L'\0');
    DWORD_PTR copied = 0;
    SendMessageTimeoutW(window, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()), SMTO_ABORTIFHUNG,
                        5000, &copied);
    return buffer.data();
}

std::wstring MessageBoxText(HWND box) {
    // The message is the static control with id 0xFFFF; boxes built otherwise show it in their first
    // static control with text.
    if (HWND label = GetDlgItem(box, 0xFFFF)) return TextOf(label);
    HWND label = FindWindowExW(box, nullptr, L"Static", nullptr);
    while (label != nullptr && GetWindowTextLengthW(label) == 0) label = FindWindowExW(box, label, L"Static", nullptr);
    return label != nullptr ? TextOf(label) : std::wstring();
}

} // namespace ztr::test
