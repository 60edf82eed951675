// The private messages as the main window decodes them: the numbers senders have always used, nothing
// else taken for one of them, and the codes their wParam carries.
#include "base/WindowMessages.h"

#include <gtest/gtest.h>

#include <set>

namespace ztr {
namespace {

// Checks the mapping both ways for each row, then sweeps the surrounding range so that a number
// without a row cannot decode to a message.
TEST(PrivateMessages, EachDecodesToItselfAtItsOldNumber) {
    const std::pair<AppMessage, UINT> numbers[] = {
        {AppMessage::ViewChanged, WM_APP + 1},
        {AppMessage::ReadOnlyBlocked, WM_APP + 2},
        {AppMessage::RefreshStatus, WM_APP + 3},
        {AppMessage::EditContextMenu, WM_APP + 4},
        {AppMessage::InspectorResult, WM_APP + 10},
        {AppMessage::InspectorClosed, WM_APP + 11},
        {AppMessage::StructViewClosed, WM_APP + 12},
        {AppMessage::StructChooseDefinition, WM_APP + 13},
        {AppMessage::StructResult, WM_APP + 14},
        {AppMessage::StructUnloadDefinition, WM_APP + 15},
        {AppMessage::StructReloadDefinition, WM_APP + 16},
        {AppMessage::StructViewOption, WM_APP + 17},
        {AppMessage::OverwriteBlocked, WM_APP + 21},
        {AppMessage::PasteBlocked, WM_APP + 22},
        {AppMessage::FirstFrameTime, WM_APP + 23},
        {AppMessage::FirstFramePresented, WM_APP + 24},
        {AppMessage::SideWindowsDue, WM_APP + 29},
        {AppMessage::Unencodable, WM_APP + 30},
    };
    // Ties the table to kAppMessages: a message added there without a row here stops the test at
    // this point, before the sweep would report its number as unexpected.
    ASSERT_EQ(std::size(numbers), kAppMessages.size());
    std::set<UINT> known;
    for (const auto& [message, number] : numbers) {
        EXPECT_EQ(MessageId(message), number);
        EXPECT_EQ(DecodeAppMessage(number), message) << number - WM_APP;
        known.insert(number);
    }
    // The sweep covers the whole WM_USER range below WM_APP and runs ten past the highest number
    // in use, WM_APP + 30. Gaps such as WM_APP + 5 to WM_APP + 9 must therefore decode to nothing.
    for (UINT number = WM_USER; number <= WM_APP + 40; ++number) {
        if (!known.contains(number)) {
            EXPECT_FALSE(DecodeAppMessage(number).has_value()) << number;
        }
    }
    // These system messages lie below WM_USER, so the sweep above does not reach them.
    EXPECT_FALSE(DecodeAppMessage(WM_CLOSE).has_value());
    EXPECT_FALSE(DecodeAppMessage(WM_COMMAND).has_value());
}

TEST(PrivateMessages, OptionCodes) {
    // Zero is not a paste refusal, and neither is 5 below: unlisted codes give an empty result
    // instead of a default reason.
    EXPECT_FALSE(DecodePasteRefusal(0).has_value());
    EXPECT_EQ(DecodePasteRefusal(1), PasteRefusal::SizeMismatch);
    EXPECT_EQ(DecodePasteRefusal(2), PasteRefusal::PastEnd);
    EXPECT_EQ(DecodePasteRefusal(kPasteNotHex), PasteRefusal::NotHex);
    EXPECT_EQ(DecodePasteRefusal(kPasteUnencodable), PasteRefusal::Unencodable);
    EXPECT_FALSE(DecodePasteRefusal(5).has_value());

    EXPECT_EQ(DecodeOverwriteRefusal(0), OverwriteRefusal::CaretAtEnd);
    EXPECT_EQ(DecodeOverwriteRefusal(1), OverwriteRefusal::EmptyDocument);
    // Overwrite codes are looser than paste codes: 7 is not rejected but reads the same as 1.
    EXPECT_EQ(DecodeOverwriteRefusal(7), OverwriteRefusal::EmptyDocument);

    EXPECT_FALSE(DecodeStructViewOption(0).has_value());
    const StructViewOption options[] = {StructViewOption::BytesAsHex,   StructViewOption::BytesAsText,
                                        StructViewOption::LittleEndian, StructViewOption::BigEndian,
                                        StructViewOption::HexNumbers,   StructViewOption::DecimalNumbers};
    WPARAM code = 1; // the struct view's menu and older senders number them from 1 in this order
    for (const StructViewOption option : options) {
        EXPECT_EQ(OptionCode(option), code);
        EXPECT_EQ(DecodeStructViewOption(code), option) << code;
        ++code;
    }
    // Six options take codes 1 to 6, so 7 is the first code past the end.
    EXPECT_FALSE(DecodeStructViewOption(7).has_value());
}

} // namespace
} // namespace ztr
