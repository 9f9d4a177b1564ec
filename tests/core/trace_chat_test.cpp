/// @file What the chat window is given for a trace line: the style pairs in front, as
/// the trace wrote them, stay styles; everything after them is shown as it stands, so a
/// traced text of another player can play, link or restyle nothing.
#include "core/debugOverlays.h"

#include <gtest/gtest.h>

namespace
{

TEST(TraceChatText, StylePairsInFrontStayAndTheRestIsQuoted)
{
    const struct
    {
        const char* line;
        const char* chat;
    } cases[] = {
        {"~1~yEND 0007\n", "~1~yEND 0007\n"},
        {"~r  refused: ~[Wsiren.wav~n\n", "~r  refused: ~~[Wsiren.wav~~n\n"},
        {"Someone~[T12 logged in\n", "Someone~~[T12 logged in\n"},
        {"ends with a tilde~", "ends with a tilde~~"},
        {"~", "~~"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(traceChatText(c.line), c.chat) << c.line;
    EXPECT_EQ(traceChatText(nullptr), "");
}

} // namespace
