/// @file The input ring, command posting, and the window's key, character and button
/// handlers turned into input events.
#include "core/ClientMain.h"
#include "core/ClientMainWindow.h"
#include "core/UserInput.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// Tests the input ring from both ends. Events go in either directly, through the posting
// functions, or as window messages and platform events that windowProc translates; they come out
// in posting order through getNextEvent, mostly by way of this helper, which empties the ring into
// a vector. The fixture clears the ring around each test, since it is shared by the whole process.
// Key state queries are tested apart from the ring, because they still answer after it has been
// drained.
std::vector<InputEvent> drain()
{
    std::vector<InputEvent> out;
    // Code 0 marks an empty ring, but a skipped release reads as 0 too. Releases are therefore not
    // skipped here, or the loop could stop with events still waiting.
    for (InputEvent e = getNextEvent(false); e.code != 0; e = getNextEvent(false))
        out.push_back(e);
    return out;
}

class InputEventsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clearWindowMessages();
        clearInputEvents();
    }
    void TearDown() override { clearInputEvents(); }
};

TEST_F(InputEventsTest, RingKeepsThirtyNineAndDropsTheNewest)
{
    // Of 45 posts the first 39 stay and the last six are lost, so a full ring never overwrites
    // input that is still waiting.
    for (int i = 1; i <= 45; ++i)
        postInputEvent(i, i, 0);
    EXPECT_EQ(pendingInputEvents(), 39);
    std::vector<InputEvent> got = drain();
    ASSERT_EQ(got.size(), 39u);
    EXPECT_EQ(got.front().code, 1);
    EXPECT_EQ(got.back().code, 39);
    EXPECT_EQ(getNextEvent(false).code, 0);
    // The ring works again after wrapping.
    postInputEvent(7, 0, 0);
    EXPECT_EQ(getNextEvent(false).code, 7);
}

TEST_F(InputEventsTest, ReadingTurnsDeleteIntoCtrlBackspaceAndCanSkipReleases)
{
    postInputEvent(127 | IE_SHIFT, 3, 4);
    postInputEvent(IE_LEFT_BUTTON | IE_RELEASE, 0, 0);
    postInputEvent(IE_LEFT_BUTTON, 5, 6);
    InputEvent del = getNextEvent(false);
    // Character 127 comes out with 8, the backspace character, in its low byte, and the Shift bit
    // it was posted with is kept.
    EXPECT_EQ(del.code, static_cast<int32_t>(0x10000008 | IE_SHIFT));
    EXPECT_EQ(getNextEvent(true).code, 0) << "a skipped release reads as no event";
    // The call before consumed the release although it returned no event, so this one reaches the
    // press. A caller that skips releases cannot take code 0 as proof of an empty ring.
    InputEvent press = getNextEvent(true);
    EXPECT_EQ(press.code, IE_LEFT_BUTTON);
    EXPECT_EQ(press.x, 5);
}

TEST_F(InputEventsTest, CommandsKeepOnlyTheirLowBitsAndTheSquidBit)
{
    postCommand(cmdDestroyPiece, 1, 77);
    // All bits but the top one are set in the upper half, yet only the low 16 bits (0x1234), the
    // command bit and the squid bit may come through.
    postCommand(0x7FFF1234, 0, 0);
    postCommand(cmdQuitApp | IE_SHIFT, 0, 0);
    std::vector<InputEvent> got = drain();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].code, cmdDestroyPiece);
    EXPECT_EQ(got[0].code & SQUID_COMMAND_BIT, SQUID_COMMAND_BIT);
    EXPECT_EQ(got[0].y, 77);
    EXPECT_EQ(got[1].code, COMMAND_BIT | SQUID_COMMAND_BIT | 0x1234);
    // The Shift bit is gone, so a modifier cannot turn a command into a code no handler compares
    // equal to.
    EXPECT_EQ(got[2].code, cmdQuitApp);
}

TEST_F(InputEventsTest, TextParametersSurviveUntilOverwrittenAndRemoteTextCannotConfigure)
{
    postCommandText(cmdTell, 0, "Tips");
    InputEvent tell = getNextEvent(false);
    // The event's y is a handle to the stored text and not the text itself, so it has to be
    // resolved while the slot still holds it.
    ASSERT_NE(commandText(tell.y), nullptr);
    EXPECT_STREQ(commandText(tell.y), "Tips");
    EXPECT_EQ(commandText(5), nullptr) << "a plain number is no text";
    // Enough further texts to reuse the first one's slot. The old handle must then give null and
    // not "other", or a late reader would act on another command's text.
    for (int i = 0; i < 64; ++i)
        postCommandText(cmdTell, 0, "other");
    EXPECT_EQ(commandText(tell.y), nullptr) << "a recycled slot no longer answers the old handle";
    clearInputEvents();

    {
        // The scope ends before the ring is read, so the three missing commands were refused when
        // posted. Of the four, only the tell command gets through.
        RemoteTextScope remote;
        postCommandText(cmdConfig, 0, "tracelevel=0");
        postCommandText(cmdURL, 0, "cmd:rm");
        postCommand(cmdStall, 0, 1000);
        postCommandText(cmdTell, 0, "Tips");
    }
    std::vector<InputEvent> got = drain();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].code, cmdTell);
}

/// One key or character as the window reports it, and the events it must post.
struct KeyCase
{
    const char* what;
    PlatformEventKind kind;
    // A virtual key code for presses and releases, but the character itself for Char events.
    int key;
    int modifiers;
    // Empty when the event must post nothing.
    std::vector<int32_t> codes;
};

TEST_F(InputEventsTest, KeysBecomeKeyEventsOrTheCharactersAKeyboardTypes)
{
    const int S = PLATFORM_MOD_SHIFT, C = PLATFORM_MOD_CTRL, A = PLATFORM_MOD_ALT;
    // A plain key that types a character posts that character on the press and nothing on release,
    // while function keys post key codes both ways. Ctrl with a letter gives the letter's place in
    // the alphabet: K is the eleventh, so 11 with the Ctrl bit.
    const KeyCase cases[] = {
        {"letter press: its character comes as text", PlatformEventKind::KeyDown, 'A', 0, {}},
        {"typed letter", PlatformEventKind::Char, 'a', 0, {'a'}},
        {"shifted letter", PlatformEventKind::Char, 'A', S, {'A' | IE_SHIFT}},
        {"Enter", PlatformEventKind::KeyDown, VK_RETURN, 0, {13}},
        {"Enter release", PlatformEventKind::KeyUp, VK_RETURN, 0, {}},
        {"Escape", PlatformEventKind::KeyDown, VK_ESCAPE, 0, {27}},
        {"Tab", PlatformEventKind::KeyDown, VK_TAB, 0, {9}},
        {"Backspace", PlatformEventKind::KeyDown, VK_BACK, 0, {8}},
        {"Ctrl+K", PlatformEventKind::KeyDown, 'K', C, {11 | IE_CTRL}},
        {"Ctrl+Backspace reads as Ctrl+8", PlatformEventKind::KeyDown, VK_BACK, C, {0x10000008}},
        {"Alt+Enter is a key", PlatformEventKind::KeyDown, VK_RETURN, A, {keyCode(VK_RETURN) | IE_ALT}},
        {"Alt+letter text is a system character", PlatformEventKind::Char, 'a', A, {}},
        {"AltGr text is typed", PlatformEventKind::Char, '@', A | C, {'@' | IE_ALT | IE_CTRL}},
        {"F5", PlatformEventKind::KeyDown, 0x74, 0, {keyCode(0x74)}},
        {"Shift+F7 release", PlatformEventKind::KeyUp, 0x76, S, {keyCode(0x76) | IE_SHIFT | IE_RELEASE}},
        {"Pause", PlatformEventKind::KeyDown, VK_PAUSE, 0, {keyCode(VK_PAUSE)}},
        {"German Shift+3 types the section sign", PlatformEventKind::Char, 0xA7, S, {0xA7 | IE_SHIFT}},
        {"Ctrl+digit is a key", PlatformEventKind::KeyDown, '3', C, {keyCode('3') | IE_CTRL}},
    };
    std::unique_ptr<PlatformWindow> window = createNullWindow(640, 480);
    // The window is local to this test, so the global pointer is put back at the end; otherwise it
    // would point to a destroyed window.
    PlatformWindow* saved = mainWindow;
    mainWindow = window.get();
    for (const KeyCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        clearInputEvents();
        PlatformEvent e;
        e.kind = c.kind;
        e.key = c.key;
        e.modifiers = c.modifiers;
        window->injectEvent(e);
        WindowMessage msg;
        // The injected event only queues messages, and there may be none, one or several, so the
        // queue is emptied before the ring is read.
        while (peekWindowMessage(msg))
            windowProc(msg.message, msg.wParam, msg.lParam);
        std::vector<int32_t> codes;
        for (const InputEvent& got : drain())
            codes.push_back(got.code);
        EXPECT_EQ(codes, c.codes);
    }
    mainWindow = saved;
}

TEST_F(InputEventsTest, TheClickThatActivatesTheWindowPostsOnlyItsRelease)
{
    // The position is packed with y in the upper 16 bits and x in the lower, here x 10 and y 20.
    const int64_t at = (20 << 16) | 10;
    windowProc(WM_ACTIVATE, 2 /* activated by a click */, 0);
    windowProc(WM_LBUTTONDOWN, 0, at);
    windowProc(WM_LBUTTONUP, 0, at);
    // Only the first press after the activation is swallowed; this one must post as usual.
    windowProc(WM_RBUTTONDOWN, 0, at);
    std::vector<InputEvent> got = drain();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].code, IE_LEFT_BUTTON | IE_RELEASE);
    EXPECT_EQ(got[0].x, 10);
    EXPECT_EQ(got[0].y, 20);
    EXPECT_EQ(got[1].code, IE_RIGHT_BUTTON);
}

TEST_F(InputEventsTest, KeyStateQueriesReportHeldPressedSinceAndOutside)
{
    windowProc(WM_KEYDOWN, 0x74, 0);
    // Emptying the ring leaves the key held, because the query reads key state and not events.
    drain();
    InputEvent first = makeKeyEvent(keyCode(0x74));
    // The sign carries the held state: a code of 0 or more means down, a negative one means up.
    EXPECT_GE(first.code, 0) << "held";
    EXPECT_TRUE(first.code & IE_PRESSED_SINCE);
    // The query clears the pressed-since mark as it reads it, so two callers asking about the same
    // key would take it from each other.
    InputEvent second = makeKeyEvent(keyCode(0x74));
    EXPECT_FALSE(second.code & IE_PRESSED_SINCE) << "only once per press";
    windowProc(WM_KEYUP, 0x74, 0);
    EXPECT_LT(makeKeyEvent(keyCode(0x74)).code, 0) << "released";
    EXPECT_FALSE(makeKeyEvent(keyCode(0x74)).code & IE_OUTSIDE);
    setPointerInside(false);
    EXPECT_TRUE(makeKeyEvent(keyCode(0x74)).code & IE_OUTSIDE);
}

} // namespace
