// Private window messages. Every one is sent or posted to the main window (the hex view's
// parent or the handle a worker was given); the main window procedure is the only receiver, and it
// decodes a message into an AppMessage before looking at it. Senders use the WM_APP_ names.
// Values WM_APP + 8, + 9, + 18 to + 20 and + 25 to + 28 are unused; + 5 is the compare worker's, + 6 the
// strings worker's, + 7 the overview worker's.
#pragma once

#include <windows.h>

#include <algorithm>
#include <array>
#include <optional>

namespace ztr {

enum class AppMessage : UINT {
    // Caret, selection, font or content of the hex view changed. wParam 0, lParam 0.
    ViewChanged = WM_APP + 1,
    // An edit was attempted on a read-only document. wParam 0, lParam 0.
    ReadOnlyBlocked = WM_APP + 2,
    // Refresh the status bar (sent after a zoom change). wParam 0, lParam 0.
    RefreshStatus = WM_APP + 3,
    // Sent synchronously. wParam: the hex view window; lParam: POINT* in screen coordinates.
    EditContextMenu = WM_APP + 4,
    // Posted by the inspector worker. lParam: heap result record, owned by the receiver.
    InspectorResult = WM_APP + 10,
    // The user closed the data inspector window.
    InspectorClosed = WM_APP + 11,
    // The user closed the struct view window.
    StructViewClosed = WM_APP + 12,
    StructChooseDefinition = WM_APP + 13,
    // Posted by the struct worker. lParam: heap result record owned by the receiver, or null when
    // the evaluation ran out of memory (then wParam is the request number).
    StructResult = WM_APP + 14,
    StructUnloadDefinition = WM_APP + 15,
    StructReloadDefinition = WM_APP + 16,
    // wParam: a StructViewOption. The data inspector posts the byte orders too: its typed rows share them.
    StructViewOption = WM_APP + 17,
    // An overwrite could not be applied. wParam: an OverwriteRefusal.
    OverwriteBlocked = WM_APP + 21,
    // A paste was refused. wParam: a PasteRefusal.
    PasteBlocked = WM_APP + 22,
    // Sent by a measuring program: returns when the hex view first reached the screen, as a FILETIME
    // (100 ns since 1601, system time), or 0 before that. wParam 0, lParam 0.
    FirstFrameTime = WM_APP + 23,
    // Posted by the hex view once its first frame is on the screen: what start-up put off follows now.
    // wParam 0, lParam 0.
    FirstFramePresented = WM_APP + 24,
    // Posted to itself once per burst of view changes: the side windows catch up with the view, which has
    // presented its frame by then. wParam 0, lParam 0.
    SideWindowsDue = WM_APP + 29,
    // A character typed in the text column has no bytes in the current encoding. wParam 0, lParam 0.
    Unencodable = WM_APP + 30,
};

inline constexpr std::array kAppMessages{
    AppMessage::ViewChanged,        AppMessage::ReadOnlyBlocked,        AppMessage::RefreshStatus,
    AppMessage::EditContextMenu,    AppMessage::InspectorResult,        AppMessage::InspectorClosed,
    AppMessage::StructViewClosed,   AppMessage::StructChooseDefinition, AppMessage::StructResult,
    AppMessage::StructUnloadDefinition, AppMessage::StructReloadDefinition, AppMessage::StructViewOption,
    AppMessage::OverwriteBlocked,   AppMessage::PasteBlocked,           AppMessage::FirstFrameTime,
    AppMessage::Unencodable,        AppMessage::SideWindowsDue,         AppMessage::FirstFramePresented,
};

constexpr UINT MessageId(AppMessage message) { return static_cast<UINT>(message); }

// The private message `message` is, or nothing for any other message.
constexpr std::optional<AppMessage> DecodeAppMessage(UINT message) {
    const auto known = std::find_if(kAppMessages.begin(), kAppMessages.end(),
                                    [message](AppMessage m) { return MessageId(m) == message; });
    if (known == kAppMessages.end()) return std::nullopt;
    return *known;
}

// The wParam codes of the messages that carry one.
enum class PasteRefusal : WPARAM {
    SizeMismatch = 1, // overwrite: the size differs from the selection
    PastEnd = 2,      // overwrite: the bytes would run past the end
    NotHex = 3,       // hex column: the text is not hexadecimal byte pairs
    Unencodable = 4,  // text column: a character the encoding cannot hold
};
enum class OverwriteRefusal : WPARAM { CaretAtEnd = 0, EmptyDocument = 1 };
// The struct view's value formats, in the order of its menu.
enum class StructViewOption : WPARAM {
    BytesAsHex = 1,
    BytesAsText = 2,
    LittleEndian = 3,
    BigEndian = 4,
    HexNumbers = 5,
    DecimalNumbers = 6,
};

template <class Code> constexpr WPARAM OptionCode(Code code) { return static_cast<WPARAM>(code); }

constexpr std::optional<PasteRefusal> DecodePasteRefusal(WPARAM code) {
    if (code < OptionCode(PasteRefusal::SizeMismatch) || code > OptionCode(PasteRefusal::Unencodable))
        return std::nullopt;
    return static_cast<PasteRefusal>(code);
}
// Any code but 0 says the document is empty.
constexpr OverwriteRefusal DecodeOverwriteRefusal(WPARAM code) {
    return code != 0 ? OverwriteRefusal::EmptyDocument : OverwriteRefusal::CaretAtEnd;
}
constexpr std::optional<StructViewOption> DecodeStructViewOption(WPARAM code) {
    if (code < OptionCode(StructViewOption::BytesAsHex) || code > OptionCode(StructViewOption::DecimalNumbers))
        return std::nullopt;
    return static_cast<StructViewOption>(code);
}

// The names the senders use.
inline constexpr UINT WM_APP_VIEW_CHANGED = MessageId(AppMessage::ViewChanged);
inline constexpr UINT WM_APP_READONLY_BLOCKED = MessageId(AppMessage::ReadOnlyBlocked);
inline constexpr UINT WM_APP_REFRESH_STATUS = MessageId(AppMessage::RefreshStatus);
inline constexpr UINT WM_APP_EDIT_CONTEXT_MENU = MessageId(AppMessage::EditContextMenu);
inline constexpr UINT WM_APP_INSPECTOR_RESULT = MessageId(AppMessage::InspectorResult);
inline constexpr UINT WM_APP_INSPECTOR_CLOSED = MessageId(AppMessage::InspectorClosed);
inline constexpr UINT WM_APP_STRUCT_VIEW_CLOSED = MessageId(AppMessage::StructViewClosed);
inline constexpr UINT WM_APP_STRUCT_CHOOSE_DEFINITION = MessageId(AppMessage::StructChooseDefinition);
inline constexpr UINT WM_APP_STRUCT_RESULT = MessageId(AppMessage::StructResult);
inline constexpr UINT WM_APP_STRUCT_UNLOAD_DEFINITION = MessageId(AppMessage::StructUnloadDefinition);
inline constexpr UINT WM_APP_STRUCT_RELOAD_DEFINITION = MessageId(AppMessage::StructReloadDefinition);
inline constexpr UINT WM_APP_STRUCT_VIEW_OPTION = MessageId(AppMessage::StructViewOption);
inline constexpr UINT WM_APP_OVERWRITE_BLOCKED = MessageId(AppMessage::OverwriteBlocked);
inline constexpr UINT WM_APP_PASTE_BLOCKED = MessageId(AppMessage::PasteBlocked);
inline constexpr UINT WM_APP_FIRST_FRAME_TIME = MessageId(AppMessage::FirstFrameTime);
inline constexpr UINT WM_APP_UNENCODABLE = MessageId(AppMessage::Unencodable);
inline constexpr UINT WM_APP_SIDE_WINDOWS_DUE = MessageId(AppMessage::SideWindowsDue);
inline constexpr UINT WM_APP_FIRST_FRAME_PRESENTED = MessageId(AppMessage::FirstFramePresented);
inline constexpr WPARAM kPasteSizeMismatch = OptionCode(PasteRefusal::SizeMismatch);
inline constexpr WPARAM kPastePastEnd = OptionCode(PasteRefusal::PastEnd);
inline constexpr WPARAM kPasteNotHex = OptionCode(PasteRefusal::NotHex);
inline constexpr WPARAM kPasteUnencodable = OptionCode(PasteRefusal::Unencodable);
// Posted by the compare worker: a buffer is free or the compare ended; the receiver calls
// CompareWorker::Service. wParam 0, lParam 0. Its window decodes it itself.
inline constexpr UINT WM_APP_COMPARE_SERVICE = WM_APP + 5;
// Posted by the strings worker to the strings window, which calls StringsWorker::Service. wParam 0, lParam 0.
inline constexpr UINT WM_APP_STRINGS_SERVICE = WM_APP + 6;
// Posted by the overview worker to the overview window, which calls OverviewWorker::Service. wParam 0,
// lParam 0.
inline constexpr UINT WM_APP_OVERVIEW_SERVICE = WM_APP + 7;

} // namespace ztr
