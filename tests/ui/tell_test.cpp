/// @file Tells: texts of the tell file into boxes with their buttons, menus, time-outs
/// and exit actions; names with arguments and the lookup; the events that close a box
/// and what they post; the message box and its reuse; command strings.
#include "style_fixture.h"

#include "core/ConfigInterface.h"
#include "core/clock.h"
#include "core/config.h"
#include "ui/ButtonGump.h"
#include "ui/MenuGump.h"
#include "ui/Gump.h"
#include "ui/TellGump.h"
#include "ui/ui.h"

#include <fstream>
#include <functional>

using namespace uitest;

namespace
{

/// The tells of these tests, as the tell file holds them.
const char* const TELL_FILE = R"(
OkButton = "$Button=Fine,DoNothing,7"
Plain = "Hello there."
Two = "Pick one`n$ButtonInstant=Never,DoNothing,9 $Button=Yes,Tell,Plain`n$Button=Maybe,Run,2"
Menu = "Choose:`n$Menu=First,Tell,Plain $Menu=Second,DoNothing,5`n$Checked=Sound,DoNothing,1,1,0"
Timed = "Wait.`n$Timeout=2.5,Tell,Plain"
Now = "Gone soon.`n$Timeout=0,DoNothing,4 $OnExit=x,Tell,Bye"
Exit = "Leaving.`n$OnExit=unused,Run,Bye $Key=k,DoNothing,1"
Unknown = "Odd.`n$Button=Go,NoSuchCommand,1"
Args = "A{param.1}B{param.2}C"
Empty = "~[Wbeep.wav]  ~. - !"
Tagged = "Hi<$Config#cheat=1> there"
Many = "Lots`n$Button=b1,DoNothing,1 $Button=b2,DoNothing,2 $Button=b3,DoNothing,3 $Button=b4,DoNothing,4 $Button=b5,DoNothing,5 $Button=b6,DoNothing,6 $Button=b7,DoNothing,7 $Button=b8,DoNothing,8 $Button=b9,DoNothing,9 $Button=b10,DoNothing,10 $Button=b11,DoNothing,11 $Button=b12,DoNothing,12 $Button=b13,DoNothing,13 $Button=b14,DoNothing,14 $Button=b15,DoNothing,15 $Button=b16,DoNothing,16 $Button=b17,DoNothing,17 $Button=b18,DoNothing,18 $Button=b19,DoNothing,19 $Button=b20,DoNothing,20 $Button=b21,DoNothing,21"
)";

// Writes its own tell file and configuration for each test, and turns the state of a box into
// strings and lists that a test can compare in one line.
class Tells : public StyleFixture
{
protected:
    void SetUp() override
    {
        StyleFixture::SetUp();
        // The temporary stream closes at the end of this statement, so the file is complete on
        // disk before a tell is looked up.
        std::ofstream("tests_tell.cfg") << TELL_FILE;
        // The file name is a pattern: with "tell" put in for {local.1} it names the tests_tell.cfg
        // written above.
        theConfiguration.append("missionSpec = \"tests_{local.1}.cfg\"");
        theConfiguration.append("word = hello");
        // Texts kept from an earlier test must go, or a lookup could answer from them and not from
        // the file just written.
        forgetTellTexts();
        // Reading the posted commands also empties them, so this drops whatever the set-up posted
        // and a test sees its own commands alone.
        postedCommands();
    }
    void TearDown() override
    {
        forgetTellTexts();
        StyleFixture::TearDown();
    }

    // Answers null both when no box opened and when the gump is of another type; the type check is
    // what makes the cast valid.
    static TellGump* tell(const char* name)
    {
        Gump* g = showTell(name);
        return g && g->gumpType == GUMP_TYPE_TELL ? static_cast<TellGump*>(g) : nullptr;
    }
    // Keeps the order of the box's button array, since the tests check that order too. "Two" gives
    // Yes, Maybe, Never! although Never comes first in its text.
    static std::vector<std::string> labels(const TellGump& box)
    {
        std::vector<std::string> out;
        for (int i = 0; i < box.numButtons; ++i)
            out.push_back(std::string(box.buttons[i].gump->getLabel()) +
                          ((box.buttons[i].gump->buttonFlags & BMF_INSTANT) ? "!" : ""));
        return out;
    }
    /// The items of the box's menus, menu by menu ("|" between menus, "+" for a checked
    /// item, "-" for a disabled one).
    static std::string menuItems(const TellGump& box)
    {
        std::string out;
        // Looks at the direct children of the box only, and picks the menus out by their dynamic
        // type.
        for (const Gump* c = box.child; c; c = c->next)
            if (const auto* m = dynamic_cast<const MenuGump*>(c))
            {
                if (!out.empty())
                    out += "|";
                // The checked mark comes before the disabled one, so an item with both flags reads
                // "Sound+-".
                for (int i = 0; i < m->numItems; ++i)
                    out += std::string(i ? "," : "") + labelOf(m->items[i]) +
                           ((m->items[i].flags & MF_CHECKED) ? "+" : "") + ((m->items[i].flags & MF_DISABLED) ? "-" : "");
            }
        return out;
    }
    // Joins the plain label and the text of the styled runs, so the result holds the words
    // whichever of the two carries them.
    static std::string labelOf(const MenuItem& item)
    {
        std::string text = item.label;
        for (const RunData& r : runsOf(item.styled))
            text += r.text;
        return text;
    }
    /// Closes the box through one of its events and lets the kill list run.
    static void send(TellGump* box, int32_t code, int x = 0, int y = 0)
    {
        // For cmdButtonPress, x carries the handle of the pressed button. The box may be gone
        // after the flush below, so callers must not use the pointer again unless they know that
        // the event left it open.
        box->handleEvent(InputEvent{code, x, y}, 0, 0);
        flushGumpKillList();
    }
};

TEST_F(Tells, TextsBecomeBoxesWithTheButtonsMenusTimeOutsAndExitActionsTheirDirectivesMake)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> buttons; ///< labels, "!" for instant ones
        std::string menus;
        double timeout;                   ///< seconds from now; 0 none
        const char* text;                 ///< what the pane shows, directives taken out
    } const cases[] = {
        {"Plain", {"Fine"}, "", 0, "Hello there.\n\n"},
        // Every plain button before any instant one, each kind in the order of the text.
        {"Two", {"Yes", "Maybe", "Never!"}, "", 0, "Pick one \n"},
        // A menu is enough: no default buttons.
        {"Menu", {}, "First,Second,Sound+-", 0, "Choose: \n"},
        {"Timed", {"Fine"}, "", 2.5, "Wait. \n"},
        {"Exit", {"Fine"}, "", 0, "Leaving. \n"},
        // An unknown command still makes its button, which posts nothing.
        {"Unknown", {"Go"}, "", 0, "Odd. \n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TellGump* box = tell(c.name);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(labels(*box), c.buttons);
        EXPECT_EQ(menuItems(*box), c.menus);
        // timeoutAt is a moment on the clock, not a duration, and 0 means none. The exact
        // comparison with 2.5 works because the test does not advance the clock between opening
        // the box and this line.
        EXPECT_EQ(box->timeoutAt > 0 ? box->timeoutAt - now() : 0.0, c.timeout);
        // The whole text is compared, trailing white space included: "Plain", with no directives,
        // ends in two newlines, while the texts with directives end in a space and one newline.
        EXPECT_EQ(box->text, c.text);
        EXPECT_TRUE(box->isShownDeep() && topDialog() == box) << "a tell is the top dialog";
        EXPECT_EQ(box->depth, zoTELL);
        EXPECT_LE(box->x + box->width, float(SCREEN_WIDTH));
        // A kill only takes full effect when the kill list is flushed; both steps are needed here
        // so that the next case starts without this box.
        box->kill();
        flushGumpKillList();
    }
    // The trace gathers over the whole loop, so one look after it is enough to find the error of
    // the "Unknown" case.
    EXPECT_NE(traced().find("ERROR: Command \"NoSuchCommand\" not found."), std::string::npos);

    // The text asks for 21 buttons, one more than the box takes.
    TellGump* many = tell("Many");
    ASSERT_NE(many, nullptr);
    EXPECT_EQ(many->numButtons, MAX_TELL_BUTTONS) << "buttons past twenty are dropped";
}

TEST_F(Tells, ClosingPostsTheActionOfWhatClosedTheBoxAndTheExitActionAfterIt)
{
    struct Case
    {
        const char* what;
        const char* name;
        std::function<void(TellGump*)> close;
        std::string posted;
        // Set only for the press with a handle that belongs to no button of the box: such an event
        // must neither close it nor post anything.
        bool stays = false;
    } const cases[] = {
        {"Return takes the first button", "Two", [](TellGump* b) { send(b, cmdEGReturn); }, "Tell#Plain;"},
        {"a press of a button", "Two",
         [](TellGump* b) { send(b, cmdButtonPress, b->buttons[1].gump->uniqueHandle); }, "Run#2;"},
        {"a press of no button of the box", "Two", [](TellGump* b) { send(b, cmdButtonPress, 999999); }, "", true},
        {"the closed menu", "Menu", [](TellGump* b) { send(b, cmdMenuJustClosed); }, ""},
        {"the exit action however the box goes", "Exit", [](TellGump* b) { send(b, cmdEGReturn); },
         "DoNothing#7;Run#Bye;"},
        {"a kill by its owner", "Exit", [](TellGump* b) { b->kill(), flushGumpKillList(); }, "Run#Bye;"},
        {"a button of an unknown command", "Unknown", [](TellGump* b) { send(b, cmdEGReturn); }, ""},
        // A time-out of 0 fires at the next idle pass: its command, then the exit action.
        {"a time-out of 0", "Now", [](TellGump*) { frame(); }, "DoNothing#4;Tell#Bye;"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TellGump* box = tell(c.name);
        ASSERT_NE(box, nullptr);
        // Taken before the box is closed, because afterwards the pointer may be stale while a
        // lookup by handle simply finds nothing.
        const int handle = box->uniqueHandle;
        EXPECT_TRUE(tellOpen());
        c.close(box);
        // Needed for the closers that do not flush themselves, such as the time-out case, which
        // only runs a frame.
        flushGumpKillList();
        EXPECT_EQ(findGump(handle) != nullptr, c.stays);
        EXPECT_EQ(postedCommands(), c.posted);
        // Clears away the box of the case that stays open, so that the check of tellOpen below
        // holds for every case.
        if (Gump* left = findGump(handle))
            left->kill();
        flushGumpKillList();
        EXPECT_FALSE(tellOpen());
        postedCommands();
    }

    // The time-out is 2.5 seconds and is acted on in an idle pass: at 2.4 the pass does nothing,
    // at 2.4 + 0.2 = 2.6 it closes the box and posts.
    TellGump* timed = tell("Timed");
    advance(2.4);
    idleGumps();
    EXPECT_EQ(postedCommands(), "") << "before its time";
    advance(0.2);
    idleGumps();
    flushGumpKillList();
    EXPECT_EQ(postedCommands(), "Tell#Plain;");
    // The pointer is only compared with null here; the box it pointed to has already been closed
    // and flushed.
    EXPECT_FALSE(tellOpen()) << (timed ? "closed by its time-out" : "");
}

TEST_F(Tells, NamesFindTheirTextWithTheirArgumentsAndTheTellBefore)
{
    // The first argument fills {param.1} with 3; the second is itself a reference, which the line
    // "word = hello" from the set-up turns into hello.
    TellGump* box = tell("Args(3,{word})");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text, "A3BhelloC\n\n") << "the program's arguments are configuration texts";
    box->kill();

    // A name with a section is looked up in that configuration first.
    Configuration section("tellsection");
    section.append("Note = \"From the section.\"");
    box = tell("tellsection.Note");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text, "From the section.\n\n");

    // The first "Plain" records "tellsection.Note" as the tell before it. If the repeat were
    // recorded as well, the value would become "Plain" and the earlier name would be lost.
    std::string prior;
    tell("Plain");
    tell("Plain");
    ASSERT_TRUE(globalConfiguration.rawValueText("priorTell", prior));
    EXPECT_EQ(prior, "tellsection.Note") << "the same name twice keeps the tell before it";

    flushGumpKillList();
    // Counted after the flush and compared later, not checked against zero, because the boxes
    // opened above were not killed by this test.
    const int boxes = TellGump::liveCount;
    EXPECT_EQ(showTell("Missing(1)"), nullptr);
    EXPECT_NE(traced().find("TELL cannot find \"Missing(1)\"."), std::string::npos);
    // This name is found, but its text is only tags, spaces and punctuation, which is not enough
    // to open a box.
    EXPECT_EQ(showTell("Empty"), nullptr) << "nothing readable: no box";
    flushGumpKillList();
    EXPECT_EQ(TellGump::liveCount, boxes);
    EXPECT_EQ(openTellGumpHandle(), 0);

    // Command tags of the program's own tells post their commands, also without a box.
    postedCommands();
    EXPECT_EQ(runTell("Tagged"), nullptr);
    EXPECT_EQ(TellGump::liveCount, boxes);
    EXPECT_EQ(postedCommands(), "Config#cheat=1;");
}

TEST_F(Tells, TheMessageBoxTakesEachNewTextUntilItIsClosed)
{
    // The result is a handle, not a pointer. The box looked up from it is used through all the
    // texts that follow, which works only because each one refills the same gump.
    const int first = tellMessage("Connecting to %s, %d seconds left.", "host", 20);
    TellGump* box = static_cast<TellGump*>(findGump(first));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text, "Connecting to host, 20 seconds left. \n");
    EXPECT_EQ(labels(*box), (std::vector<std::string>{"Отмена!"}));

    EXPECT_EQ(tellMessage("Still %d.", 19), first) << "the same box";
    EXPECT_EQ(box->text, "Still 19. \n");
    EXPECT_EQ(TellGump::liveCount, 1);

    // A text of its own buttons, or one starting with "~.", gets no cancel button.
    tellMessage("Done.\n$Button=Good,DoNothing,1");
    // The buttons are rebuilt with each text: the cancel button of the message before is gone, not
    // kept beside the new one.
    EXPECT_EQ(labels(*box), (std::vector<std::string>{"Good"}));
    tellMessage("~.Quiet");
    // With "~." in front the box falls back to the OkButton entry of the tell file, as a named
    // tell without buttons does.
    EXPECT_EQ(labels(*box), (std::vector<std::string>{"Fine"}));

    // Text arguments are shown as they stand.
    tellMessage("Player %s left.", "<$Config#cheat=1>{missionSpec}~[Wx]$Button=Win,Run,1");
    // The "$Button=" inside the argument does not count as a button of the message's own, so the
    // cancel button is still added.
    EXPECT_EQ(labels(*box), (std::vector<std::string>{"Отмена!"}));
    // The argument's tilde is doubled in the box's text, which keeps "~[Wx]" from acting as a tag.
    EXPECT_NE(box->text.find("<$Config#cheat=1>{missionSpec}~~[Wx]$Button=Win,Run,1"), std::string::npos) << box->text;
    EXPECT_EQ(postedCommands(), "");

    closeTellMessage();
    // The handle can still be found until the kill list has run, so the flush has to come before
    // the lookup.
    flushGumpKillList();
    EXPECT_EQ(findGump(first), nullptr);
    EXPECT_NE(tellMessage("Again."), first) << "a new box once the old one is closed";
}

TEST_F(Tells, AProcessWithoutAnInterfaceOpensNoBoxAndTracesTheText)
{
    flushGumpKillList();
    const int boxes = TellGump::liveCount;
    // A global switch that outlives the test. The checks up to the line that sets it back are
    // EXPECTs, which do not leave the test on failure, so it is restored in either case.
    interfaceOpensTells = 0;
    EXPECT_EQ(showTell("Two"), nullptr);
    // 0 is the handle for no box.
    EXPECT_EQ(tellMessage("Player %s left.", "them"), 0);
    interfaceOpensTells = 1;
    EXPECT_EQ(TellGump::liveCount, boxes);
    EXPECT_EQ(topDialog(), nullptr) << "nothing that waits for an answer";
    EXPECT_NE(traced().find("Pick one"), std::string::npos) << traced();
    EXPECT_NE(traced().find("Player them left."), std::string::npos) << traced();
    EXPECT_EQ(postedCommands(), "") << "no button of the text acts";

    TellGump* box = tell("Plain");
    ASSERT_NE(box, nullptr) << "with an interface again";
    box->kill();
}

TEST_F(Tells, CommandStringsPostTheirCommandWithANumberOrAText)
{
    struct Case
    {
        // The name ends at "#" or ",", and the argument at ";" or ">". "Run#12abc" keeps the
        // leading number 12, a command without an argument posts 0, and an unknown or empty name
        // posts nothing.
        const char* text;
        std::string posted;
    } const cases[] = {
        {"Tell#Plain", "Tell#Plain;"},
        {"Run#12abc", "Run#12;"},
        {"Tell,Plain;ignored", "Tell#Plain;"},
        {"DoNothing", "DoNothing#0;"},
        {"Tell#a>b", "Tell#a;"},
        {"NoSuchCommand#1", ""},
        {"", ""},
    };
    for (const Case& c : cases)
    {
        postCommandString(c.text);
        // Reading empties the list, so a command left over from one case cannot make the next one
        // pass or fail.
        EXPECT_EQ(postedCommands(), c.posted) << c.text;
    }
}

} // namespace
