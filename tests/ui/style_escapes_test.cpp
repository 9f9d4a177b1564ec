/// @file The "~" escape language: codes to runs, picture directives with their frame
/// specifications in both forms, sounds and links, and text from other players shown as
/// it stands.
#include "style_fixture.h"

#include "tests/display/sound_support.h"

using namespace uitest;

namespace
{

// Each text is parsed, flattened by runsOf into a list of RunData and compared whole, so an extra
// run fails as surely as a wrong colour. There are two readers under test: parseLabelEscapes fills
// a single MarkupLine, and parseStyleEscapes fills a StyleText, whose open line is then read.
// Where they differ, a case carries an expectation for either one. Sounds leave nothing in the
// runs, so they have a second fixture that asks the mixer what is playing.
class StyleEscapes : public StyleFixture
{
};

// The defaults are the values of plain(), so a table entry spells out just what its escapes
// change.
RunData run(const char* text, int colour = INK_WHITE, int font = 0, int style = 0, int flags = 0, int link = 0)
{
    return RunData{text, font, colour, style, flags, link};
}

// The text has the form that runsOf builds, with the frame number after groups and clamping are
// resolved. Style fields stay 0, because runsOf fills in only the link for a picture.
RunData pic(int frame, int link = 0)
{
    return RunData{"<pic " + std::to_string(int(nuggetType)) + "." + std::to_string(frame) + ">", 0, 0, 0, 0, link};
}

TEST_F(StyleEscapes, CodesChangeTheRunningStyleFromTheStartingContext)
{
    // An unknown code such as "~2" or "~Z" loses its tilde and the character stays as text, while
    // an unknown or malformed directive in closed brackets disappears whole. Without the closing
    // bracket, only the "~[" is lost. "~~" makes a run of its own, so "a~~b" gives three. "~n"
    // puts the colour back, "~N" clears bold, italic and shadow, and "~." returns to the starting
    // context.
    struct Case
    {
        const char* text;
        std::vector<RunData> runs;
    } cases[] = {
        {"plain text", {run("plain text")}},
        {"a~rb", {run("a"), run("b", INK_RED)}},
        {"~1one~3three~6six", {run("one", INK_WHITE, 1), run("three", INK_WHITE, 3), run("six", INK_WHITE, 6)}},
        {"~2x", {run("2x")}},
        {"~~", {run("~")}},
        {"a~~b", {run("a"), run("~"), run("b")}},
        {"~Zz", {run("Zz")}},
        {"end~", {run("end")}},
        {"~Bbold~Iitalic~Nplain", {run("bold", INK_WHITE, 0, TEXT_BOLD), run("italic", INK_WHITE, 0, TEXT_ITALIC),
                                   run("plain")}},
        {"~Eshade~*flat", {run("shade", INK_WHITE, 0, 0, TEXT_SHADOW), run("flat")}},
        {"~E~Nx", {run("x")}},
        {"~r~5~B~Ex~.y", {run("x", INK_RED, 5, TEXT_BOLD, TEXT_SHADOW), run("y")}},
        {"~ry~nw", {run("y", INK_RED), run("w")}},
        {"~b1~g2~i3~j4~k5~l6~m7~o8~q9~r0~tA~wB~xC~yD",
         {run("1", INK_BLUE), run("2", INK_GREEN), run("3", INK_PALE_YELLOW), run("4", INK_CREAM),
          run("5", INK_BLACK), run("6", INK_PALE_CYAN), run("7", INK_MAGENTA), run("8", INK_ORANGE),
          run("9", INK_SAND), run("0", INK_RED), run("A", INK_PALE_GREY), run("B", INK_WHITE),
          run("C", INK_DARK_BROWN), run("D", INK_YELLOW)}},
        {"~[T7]linked~[T0]not", {run("linked", INK_WHITE, 0, 0, 0, 7), run("not")}},
        {"~[T 12 ]x", {run("x", INK_WHITE, 0, 0, 0, 12)}},
        {"~[Tx]a", {run("a")}},
        {"~[Q]a", {run("a")}},
        {"~[Inugget.0", {run("Inugget.0")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(labelRuns(c.text), c.runs) << c.text;
    // The drop shadow of "~E" is black, one pixel down and right.
    MarkupLine line;
    // The starting shadow is white and three pixels off, unlike what "~E" sets, so a parser that
    // merely switched the shadow flag on would be caught.
    TextContext start = plain();
    start.shadowColor = INK_WHITE;
    start.shadowDx = start.shadowDy = 3;
    parseLabelEscapes(line, "~Ex", start);
    const auto& shadowed = static_cast<const TextRun&>(*line[0]);
    EXPECT_EQ(shadowed.context.shadowColor, INK_BLACK);
    EXPECT_EQ(shadowed.context.shadowDx, 1);
    EXPECT_EQ(shadowed.context.shadowDy, 1);
}

TEST_F(StyleEscapes, PictureDirectivesNameAFrameByNumberGroupOrPictureClampedToTheType)
{
    // The type's number is taken at run time, so that the numeric form of the directive names the
    // same type as "nugget".
    const std::string n = std::to_string(int(nuggetType));
    // Numbers outside the type are clamped to its three frames: 999 gives 2 and -5 gives 0. A
    // group letter adds the group's first frame, so A1 is 0 + 1 = 1 and B0 is 2 + 0 = 2. The
    // readers part at "*1" and "#1": a label shows the picture frame, 1, and a pane the one after
    // it, 2. A directive whose type cannot be shown inserts nothing, and the text behind it goes
    // on.
    struct Case
    {
        std::string text;
        std::vector<RunData> label;  ///< as labels and menu items read it
        std::vector<RunData> buffer; ///< as a text pane reads it
    } cases[] = {
        {"~[Inugget.0]", {pic(0)}, {pic(0)}},
        {"~[I" + n + ".1]", {pic(1)}, {pic(1)}},
        {"~[I nugget . 1 ]", {pic(1)}, {pic(1)}},
        {"~[Inugget.999]", {pic(2)}, {pic(2)}},
        {"~[Inugget.-5]", {pic(0)}, {pic(0)}},
        {"~[Inugget.A1]", {pic(1)}, {pic(1)}},
        {"~[Inugget.B0]", {pic(2)}, {pic(2)}},
        {"~[Inugget.*]", {pic(1)}, {pic(1)}},
        {"~[Inugget.*1]", {pic(1)}, {pic(2)}},
        {"~[Inugget.#1]", {pic(1)}, {pic(2)}},
        {"~[T4]~[Inugget.0]", {pic(0, 4)}, {pic(0, 4)}},
        {"a~[Inugget.0]b", {run("a"), pic(0), run("b")}, {run("a"), pic(0), run("b")}},
        {"~[Inoname.0]x", {run("x")}, {run("x")}},
        {"~[I9999.0]x", {run("x")}, {run("x")}},
        // A type without shapes has no frame to show, not frame -1.
        {"~[Idude.0]x", {run("x")}, {run("x")}},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(labelRuns(c.text.c_str()), c.label) << c.text;
        StyleText buffer;
        parseStyleEscapes(buffer, c.text.c_str(), plain());
        EXPECT_EQ(runsOf(buffer.line(0)), c.buffer) << c.text;
    }
}

TEST_F(StyleEscapes, FitShadeAndSmallPicturesChangeThePicturesSize)
{
    auto sizeOf = [](const MarkupLine& line) {
        int w, h;
        line.at(0)->extent(w, h);
        return std::pair{w, h};
    };
    MarkupLine label;
    // Both "&" and "#" without a number pick the picture frame, 1, but only "&" shades it.
    parseLabelEscapes(label, "~[Inugget.&]~[Inugget.#]~[Inugget.B0]", plain());
    ASSERT_EQ(label.size(), 3u);
    const auto& shaded = static_cast<const PictureElement&>(*label[0]);
    EXPECT_TRUE(shaded.shaded);
    EXPECT_EQ(shaded.frame, 1);
    EXPECT_FALSE(static_cast<const PictureElement&>(*label[1]).shaded);
    // Frame 2 is 130 x 100: the label leaves a group frame at its size.
    int w, h;
    label[2]->extent(w, h);
    EXPECT_EQ(std::pair(w, h), std::pair(130, 100));

    StyleText buffer;
    parseStyleEscapes(buffer, "~[Inugget.B#0]", plain());
    // The scale is the smaller of 65 / 130 = 0.5 and 60 / 100 = 0.6, so 130 x 100 becomes 65 x 50.
    EXPECT_EQ(sizeOf(buffer.line(0)), std::pair(65, 50)) << "shrunk into 65 x 60, the proportions kept";

    StyleText small;
    // The last argument asks for small pictures: frame 0 is 6 pixels high and stays, frame 1 is 14
    // high and is dropped. The text on either side of the dropped one still forms two runs.
    parseStyleEscapes(small, "a~[Inugget.0]b~[Inugget.1]c", plain(), true);
    EXPECT_EQ(runsOf(small.line(0)), (std::vector<RunData>{run("a"), pic(0), run("b"), run("c")}))
        << "only frames at most 12 pixels high";
}

TEST_F(StyleEscapes, TextFromAnotherPlayerIsShownAsItStands)
{
    // The text holds a sound, a link, a picture and a colour, so acting on the link, picture or
    // colour would break up the single run expected.
    const char* hostile = "~[Wboom.wav]~[T3]link~[Inugget.0]~rred";
    EXPECT_EQ(labelRuns(hostile, plain(), LinkOrigin::Remote), (std::vector<RunData>{run(hostile)}));
    StyleText buffer;
    parseStyleEscapes(buffer, hostile, plain(), false, LinkOrigin::Remote);
    EXPECT_EQ(runsOf(buffer.line(0)), (std::vector<RunData>{run(hostile)}));

    // Quoted into a text of the program's own, a name keeps its characters and its
    // neighbours their styles.
    const std::string line = "~r" + quoteStyleText("Bob~[T9]~[Wboom.wav]~") + "~. says hi";
    // Doubling turns each tilde of the name into a "~~", which comes back as a run of one tilde,
    // so the brackets stay plain text with link 0. The last tilde shows why this matters: left
    // single, it would pair with the tilde of "~." and the red would run on into " says hi".
    EXPECT_EQ(labelRuns(line.c_str()), (std::vector<RunData>{run("Bob", INK_RED), run("~", INK_RED), run("[T9]", INK_RED),
                                                             run("~", INK_RED), run("[Wboom.wav]", INK_RED),
                                                             run("~", INK_RED), run(" says hi")}));
    EXPECT_EQ(quoteStyleText("a~b~~"), "a~~b~~~~");
}

/// Sounds on the offline mixer, so that a directive's sound can be heard to play.
class StyleSounds : public StyleFixture, public soundtest::SoundRig
{
protected:
    // SetUp is the test framework's hook and setUp the sound rig's own function; they differ in
    // the capital alone. The rig starts after the widgets and is taken down before them.
    void SetUp() override
    {
        StyleFixture::SetUp();
        setUp();
        wav("one/snd/bigImpact.wav");
        wav("one/snd/boom.wav");
    }
    void TearDown() override
    {
        tearDown();
        StyleFixture::TearDown();
    }
};

TEST_F(StyleSounds, SoundDirectivesPlayOnlyInLocalTextOfAPane)
{
    struct Case
    {
        const char* what;
        // The buffer or line lives only inside the call, so a sound heard afterwards is playing
        // without the text that started it.
        std::function<void(const char*)> parse;
        bool plays;
    } cases[] = {
        {"a pane", [](const char* t) { StyleText b; parseStyleEscapes(b, t, plain()); }, true},
        {"a label", [](const char* t) { MarkupLine l; parseLabelEscapes(l, t, plain()); }, false},
        {"a peer's text", [](const char* t) { StyleText b; parseStyleEscapes(b, t, plain(), false, LinkOrigin::Remote); },
         false},
    };
    for (const Case& c : cases)
    {
        // The pane case runs first and leaves both sounds playing; unless they are stopped here,
        // the silent cases would find them.
        stopSoundByName("bigImpact.wav");
        stopSoundByName("boom.wav");
        // The capital I of the name must not make it a picture directive.
        c.parse("x~[WbigImpact.wav]y~[W boom . wav ]");
        // The second directive has blanks around its name and its dot, and must still find
        // boom.wav.
        EXPECT_EQ(isSoundPlayingByName("bigImpact.wav"), c.plays) << c.what;
        EXPECT_EQ(isSoundPlayingByName("boom.wav"), c.plays) << c.what;
    }
    MarkupLine line;
    parseLabelEscapes(line, "x~[WbigImpact.wav]y", plain());
    EXPECT_EQ(runsOf(line), (std::vector<RunData>{run("x"), run("y")})) << "nothing inserted for a sound";
}

} // namespace
