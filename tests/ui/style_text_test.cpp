/// @file The styled text buffer and the text pane: log-like line keeping, wrapping of
/// mixed runs and pictures, golden frames of each escape kind against the fonts' own
/// drawing, scrolling by requests, the bar and dragging, and links under the pointer.
#include "style_fixture.h"

#include "display/pointer.h"
#include "ui/ScrollGump.h"

#include <numeric>

using namespace uitest;

namespace
{

// The tests work on two levels. The buffer is tested by itself: text is appended, wrap() cuts it
// into soft lines, and softTexts turns those into strings. The gumps are tested on the screen,
// where the expected picture is not stored but drawn on the spot by drawReference from the fonts
// and shapes. The Panes fixture adds an owner at (50, 50) that hears the pane's commands. Expected
// widths and heights are measured, so the numbers follow the fonts in use.
class StyleTexts : public StyleFixture
{
};

int widthOf(const char* text, const TextContext& c = StyleFixture::plain())
{
    int w, h;
    measureText(text, w, h, c);
    return w;
}

/// The soft lines as the texts of their runs ("<pic>" for a picture), runs joined by "|".
std::vector<std::string> softTexts(const StyleText& b)
{
    // A soft line without elements still gives an empty string, so blank lines count in the
    // comparison. Blanks at the end of a run are kept, as in "aaa |bbb".
    std::vector<std::string> out;
    for (const StyleText::SoftLine& s : b.softLines())
    {
        std::string line;
        for (const auto& e : s.elements)
        {
            if (!line.empty())
                line += '|';
            line += e->isText() ? static_cast<const TextRun&>(*e).text : std::string("<pic>");
        }
        out.push_back(line);
    }
    return out;
}

TEST_F(StyleTexts, TheBufferKeepsCompletedLinesLikeALogAndTheOpenLineAcrossSetText)
{
    StyleText b(STYLE_TEXT_LINES);
    for (int i = 0; i < 200; ++i)
        b.appendText(("line " + std::to_string(i) + "\n").c_str(), plain());
    ASSERT_EQ(b.lineCount(), STYLE_TEXT_LINES - 1);
    EXPECT_EQ(runsOf(b.line(0)).at(0).text, "line 73");
    EXPECT_EQ(runsOf(b.line(126)).at(0).text, "line 199");
    EXPECT_TRUE(b.line(127).empty());

    StyleText t(8);
    // lineCount() counts completed lines, so the open line is found at the index equal to that
    // count.
    t.appendText("a\nb\nc", plain());
    EXPECT_EQ(t.lineCount(), 2);
    EXPECT_EQ(runsOf(t.line(2)).at(0).text, "c") << "a text without a newline stays on the open line";
    // Setting the text drops the completed "a" and "b" but not the open "c". The new "d" therefore
    // joins "c" as a second run, and "e" becomes the open line.
    t.setText("d\ne", plain());
    ASSERT_EQ(t.lineCount(), 1);
    EXPECT_EQ(runsOf(t.line(0)), (std::vector<RunData>{{"c", 0, INK_WHITE}, {"d", 0, INK_WHITE}}));
    EXPECT_EQ(runsOf(t.line(1)).at(0).text, "e");

    t.appendText("f\ng\n", plain());
    t.removeLine(1);
    EXPECT_EQ(t.lineCount(), 2);
    EXPECT_EQ(runsOf(t.line(1)).at(0).text, "g");
    // An index past the end raises one report and leaves the buffer as it was.
    const int before = reports();
    t.removeLine(5);
    EXPECT_EQ(reports(), before + 1) << "a line that is not there";
    EXPECT_EQ(t.lineCount(), 2);

    StyleText filtered;
    // The filter gets the appended text whole, before it is split at newlines: "x\ny" becomes
    // "[x\ny]", so the brackets end up on different lines.
    filtered.filter = [](const std::string& s) { return "[" + s + "]"; };
    filtered.appendText("x\ny", plain());
    EXPECT_EQ(runsOf(filtered.line(0)).at(0).text, "[x");
    EXPECT_EQ(runsOf(filtered.line(1)).at(0).text, "y]");
}

TEST_F(StyleTexts, WrappingBreaksAtBlanksAndKeepsLongWordsAndPicturesWhole)
{
    // A run has to be narrower than the line, not just as wide, so two + 1 is the smallest width
    // that takes both words.
    const int two = widthOf("aaa bbb");
    // The blank at which a run is broken belongs to neither line, but one before a change of style
    // stays with its run, as in "aaa |bbb". A word or picture wider than the line gets a line to
    // itself and is not cut. With noWrap the width of 5 has no effect.
    struct Case
    {
        const char* what;
        const char* text;
        int width;
        std::vector<std::string> lines;
        bool noWrap = false;
    } cases[] = {
        {"fits", "aaa bbb", two + 1, {"aaa bbb"}},
        {"a run as wide as the line does not fit", "aaa bbb", two, {"aaa", "bbb"}},
        {"the longest prefix that fits", "aaa bbb ccc", two + 1, {"aaa bbb", "ccc"}},
        {"a word longer than the line", "aaaaaaaaaaaaaaaa bb", widthOf("aaa"), {"aaaaaaaaaaaaaaaa", "bb"}},
        {"runs of other styles", "~raaa ~wbbb ccc", two + 1, {"aaa |bbb", "ccc"}},
        {"a run that cannot start on a full line", "aaa bbb~rcccccc", two + 1, {"aaa bbb", "cccccc"}},
        {"a picture that does not fit", "aaa bbb~[Inugget.2]", two + 1, {"aaa bbb", "<pic>"}},
        {"a picture wider than the line", "~[Inugget.2]x", 20, {"<pic>", "x"}},
        {"lines of their own", "a\n\nb", 100, {"a", "", "b"}},
        {"without wrapping", "aaa bbb ccc", 5, {"aaa bbb ccc"}, true},
    };
    for (const Case& c : cases)
    {
        StyleText b;
        b.noWrap = c.noWrap;
        parseStyleEscapes(b, c.text, plain());
        b.wrap(c.width);
        EXPECT_EQ(softTexts(b), c.lines) << c.what;
        // Soft lines stack without gaps: each y is the sum of the heights before it, and the final
        // sum is the height of the text. This also holds where a picture makes one line taller
        // than its neighbours.
        int y = 0;
        for (const StyleText::SoftLine& s : b.softLines())
        {
            EXPECT_EQ(s.y, y) << c.what;
            y += s.height;
        }
        EXPECT_EQ(b.textHeight(), y) << c.what;
    }
}

/// What a line of pieces looks like drawn by the fonts and shapes alone: each on the
/// line's baseline, left to right.
struct Piece
{
    std::string text; ///< empty: the picture frame
    TextContext context;
    // A frame of 0 or more makes the piece a picture, and its context is then not used; -1 marks
    // text.
    int frame = -1;
};

void drawReference(const std::vector<Piece>& pieces, int x, int y)
{
    const uint8_t* shapes = getType(nuggetType)->shapes;
    // The ascent is the distance from a piece's top to the baseline: the hot spot's row for a
    // picture, the font's ascent for text.
    auto ascentOf = [&](const Piece& p) {
        if (p.frame >= 0)
            return int(readFrameHeader(shapes, p.frame).hy);
        int h, a, d;
        getFontMetrics(h, a, d, p.context);
        return a;
    };
    // The greatest ascent sets the baseline, and pieces with a smaller one are moved down by the
    // difference. With a picture of ascent 14 beside text of ascent 10, the picture starts at y
    // and the text at y + 4.
    int top = 0;
    for (const Piece& p : pieces)
        top = std::max(top, ascentOf(p));
    for (const Piece& p : pieces)
    {
        const int py = y + top - ascentOf(p);
        if (p.frame >= 0)
        {
            const FrameHeader f = readFrameHeader(shapes, p.frame);
            // Adding the hot spot puts the frame's upper left corner at (x, py).
            drawShape(shapes, p.frame, x + f.hx, py + f.hy);
            x += f.w;
        }
        else
        {
            // Runs follow each other by their measured widths.
            ::drawText(p.text.c_str(), x, py, p.context);
            int w, h;
            measureText(p.text.c_str(), w, h, p.context);
            x += w;
        }
    }
}

TEST_F(StyleTexts, EachEscapeKindDrawsAsTheFontsAndShapesDoOnOneBaseline)
{
    // These contexts are built by hand, without the parser, so that a wrongly read escape shows up
    // as a different picture. The shadow's offset of one pixel already comes from plain().
    TextContext white = plain(), red = plain(), big = plain(3), bold = plain(), shadow = plain(), italic = plain();
    red.color = INK_RED;
    bold.style = TEXT_BOLD;
    italic.style = TEXT_ITALIC;
    shadow.flags = TEXT_SHADOW;
    shadow.shadowColor = INK_BLACK;
    struct Case
    {
        const char* text;
        std::vector<Piece> pieces;
    } cases[] = {
        {"plain ~rred", {{"plain ", white}, {"red", red}}},
        {"~3big~.small", {{"big", big}, {"small", white}}},
        {"~Bbold~N ~Iitalic", {{"bold", bold}, {" ", white}, {"italic", italic}}},
        {"~Eshade~*flat", {{"shade", shadow}, {"flat", white}}},
        {"~~ and ~2", {{"~", white}, {" and ", white}, {"2", white}}},
        {"cost 5~[Inugget.0] and ~[Inugget.1]", {{"cost 5", white}, {"", white, 0}, {" and ", white}, {"", white, 1}}},
        {"~3A~[Inugget.1]~0b", {{"A", big}, {"", white, 1}, {"b", white}}},
    };
    for (const Case& c : cases)
    {
        // The first child is fetched again after every kill, as the killed gump must not be used
        // to find the next. The loop ends when the root has no children, so nothing of the last
        // case is drawn with this one.
        for (Gump* g = rootGump->child; g; g = rootGump->child)
            g->kill();
        // The same text goes into a label and a pane. They are 40 high and stand at y 30 and y
        // 100, so their pictures do not overlap.
        auto* label = new StyleLabelGump(400, 40, 0, INK_WHITE);
        label->addStyledText(c.text);
        label->place(20, 30, rootGump);
        auto* pane = new StyleTextGump(400, 40, 0, INK_WHITE);
        pane->parseStyleEscapes(c.text);
        pane->place(20, 100, rootGump);
        frame(0);
        fullFrame();
        // Both pictures are taken before the reference is drawn, because it goes to the same
        // places on the screen.
        const auto labelShown = picture(20, 30, 400, 40);
        const auto paneShown = picture(20, 100, 400, 40);
        // Two blank pictures would match each other, so a label that draws nothing has to be ruled
        // out first.
        EXPECT_NE(labelShown, std::vector<std::string>(40, std::string(400, '.'))) << "something is drawn";
        drawNow([&] { drawReference(c.pieces, 20, 30); });
        EXPECT_EQ(labelShown, picture(20, 30, 400, 40)) << "label: " << c.text;
        drawNow([&] { drawReference(c.pieces, 20, 100); });
        EXPECT_EQ(paneShown, picture(20, 100, 400, 40)) << "pane: " << c.text;
    }
}

TEST_F(StyleTexts, APictureStandsOnTheBaselineOfItsText)
{
    auto* label = new StyleLabelGump(200, 40, 0, INK_WHITE);
    label->addStyledText("Xy~[Inugget.0]");
    label->place(10, 10, rootGump);
    fullFrame();
    int h, ascent, descent;
    getFontMetrics(h, ascent, descent, plain());
    // This is the picture's first column: the label's left edge plus the width of the text before
    // it.
    const int x = 10 + widthOf("Xy");
    // Frame 0 is 4 x 6 with its hot spot one row below its bottom: rows ascent-6 .. ascent-1.
    for (int row = 0; row < 40; ++row)
    {
        // The loop covers the full height of the label, so a picture that is shifted or too tall
        // fails as well. With an ascent of 11, rows 5 to 10 would carry the ink.
        const bool inked = pixel(x, 10 + row) == PICTURE_INK;
        EXPECT_EQ(inked, row >= ascent - 6 && row < ascent) << "row " << row;
    }
}

// The pane sits at (0, 0) in an owner at (50, 50), so 50 has to be added to a pane position to get
// the screen position. Positions and sizes in the tests below build on this.
class Panes : public StyleFixture
{
protected:
    // Every line ends in a newline, so the open line stays empty and adds nothing to the height.
    // The frame at the end lets the pane settle before a test looks at it.
    StyleTextGump* pane(int lines, float h = 60)
    {
        owner = probe("owner", 50, 50, 300, 300, 0);
        auto* p = new StyleTextGump(200, h, 0, INK_WHITE);
        for (int i = 0; i < lines; ++i)
            p->appendText(("line " + std::to_string(i) + "\n").c_str());
        p->place(0, 0, owner);
        frame(0);
        return p;
    }
    static int lineHeight()
    {
        int w, h;
        measureText("line", w, h, plain());
        return h;
    }
    ProbeGump* owner = nullptr;
};

TEST_F(Panes, ScrollRequestsAreClampedToTheTextAndShownByTheBar)
{
    StyleTextGump* p = pane(20);
    p->setScrollBarShown(true);
    // Twenty completed lines make up the full height. With 60 pixels in view, the furthest scroll
    // position is textH - 60.
    const int textH = 20 * lineHeight();
    // The cases share one pane and run in order, each starting where the last one stopped: 25 + 7
    // gives 32, and 32 - 500 is held at 0. The last case goes back to 0 first, so that reaching
    // the end is a real move.
    struct Case
    {
        const char* what;
        std::function<void()> request;
        int position;
    } cases[] = {
        {"a position", [&] { p->scrollTo(25); }, 25},
        {"by a step", [&] { p->scrollBy(7); }, 32},
        {"never below 0", [&] { p->scrollBy(-500); }, 0},
        {"never past the end", [&] { p->scrollTo(100000); }, textH - 60},
        {"to the end", [&] { p->scrollTo(0), p->scrollToEnd(); }, textH - 60},
    };
    for (const Case& c : cases)
    {
        c.request();
        frame(0);
        EXPECT_EQ(p->scrollPosition(), c.position) << c.what;
        EXPECT_EQ(p->bar->value, c.position) << c.what;
        EXPECT_EQ(p->bar->max, textH) << c.what;
        EXPECT_EQ(p->bar->page, 60) << c.what;
    }
    // The last case above has left the pane at its end.
    EXPECT_TRUE(p->isAtEnd());
    p->scrollTo(0);
    EXPECT_FALSE(p->isAtEnd());
    // The division rounds up, so a line that is partly in view counts: at a line height of 16, 60
    // pixels hold (60 + 15) / 16 = 4 lines.
    EXPECT_EQ(p->linesInView(), (60 + lineHeight() - 1) / lineHeight());

    // What the first line in view shows is the line at the scroll position.
    p->scrollTo(lineHeight() * 3);
    frame(0);
    fullFrame();
    const auto shown = picture(50, 50, 190, lineHeight());
    drawNow([] { ::drawText("line 3", 50, 50, plain()); });
    EXPECT_EQ(shown, picture(50, 50, 190, lineHeight()));
}

TEST_F(Panes, TheBarsArrowsAndDraggingTheTextScrollIt)
{
    StyleTextGump* p = pane(30);
    p->setScrollBarShown(true);
    frame(0);
    ASSERT_TRUE(p->bar->flags & GF_SHOWN);
    const GumpRect down = p->bar->arrow2->screenRect();
    click(down.left + 2, down.top + 2);
    EXPECT_EQ(p->scrollPosition(), 5) << "an arrow scrolls five pixels";
    const GumpRect track = p->bar->track->screenRect();
    // The click lands near the lower end of the track, below the thumb, and adds a page of 60 to
    // the 5 from the arrow.
    click(track.left + 3, track.bottom - 2);
    EXPECT_EQ(p->scrollPosition(), 65) << "beside the thumb: a page";

    // The text follows the pointer while the left button holds it.
    press(100, 90);
    frame(0);
    pointTo(100, 70);
    frame(0);
    EXPECT_EQ(p->scrollPosition(), 85);
    release(100, 70);
    frame(0);
    pointTo(100, 100);
    frame(0);
    EXPECT_EQ(p->scrollPosition(), 85) << "the drag ended with the release";

    // Without scrolling the text stays put.
    p->setScrollBarEnabled(false);
    frame(0);
    EXPECT_FALSE(p->bar->flags & GF_SHOWN);
    press(100, 90);
    frame(0);
    pointTo(100, 60);
    frame(0);
    release(100, 60);
    frame(0);
    EXPECT_EQ(p->scrollPosition(), 85);
}

TEST_F(Panes, LinksReachTheOwnerAndChangeThePointer)
{
    owner = probe("owner", 50, 50, 300, 300, 0);
    auto* p = new StyleTextGump(300, 60, 0, INK_WHITE);
    p->parseStyleEscapes("plain ~[T7]linked~[T0] more\n");
    p->place(0, 0, owner);
    frame(0);
    // Both points lie two pixels inside their word and five below the top of the pane. The 50 is
    // the owner's offset.
    const int linkX = 50 + widthOf("plain ") + 2, plainX = 52, y = 55;

    // The command carries the pane's handle in x and the link's number in y. A left press off a
    // link tells the owner nothing, while a right press there is still reported, with link 0.
    struct Case
    {
        const char* what;
        int x;
        Button button;
        std::vector<std::pair<int32_t, int>> heard; ///< commands and their y
    } cases[] = {
        {"a left press on a link", linkX, LEFT, {{cmdSTGTextLeftClicked, 7}}},
        {"a left press on plain text", plainX, LEFT, {}},
        {"a right press on a link", linkX, RIGHT, {{cmdSTGTextRightClicked, 7}}},
        {"a right press on plain text", plainX, RIGHT, {{cmdSTGTextRightClicked, 0}}},
    };
    for (const Case& c : cases)
    {
        // Messages of the previous case are dropped, so that the comparison covers this press and
        // release alone.
        seen.clear();
        press(c.x, y, c.button);
        frame(0);
        release(c.x, y, c.button);
        frame(0);
        std::vector<std::pair<int32_t, int>> heard;
        // Other gumps and other senders may show up in the record, so it is narrowed to what the
        // owner heard from this pane.
        for (const Seen& s : seen)
            if (s.gump == "owner" && s.x == p->uniqueHandle)
                heard.emplace_back(s.code, s.y);
        EXPECT_EQ(heard, c.heard) << c.what;
    }

    pointTo(linkX, y);
    frame(0);
    EXPECT_EQ(pointerImage(), POINTER_LINK);
    pointTo(plainX, y);
    frame(0);
    EXPECT_EQ(pointerImage(), POINTER_PLAIN) << "nothing to scroll";
    // Twenty more lines make the text taller than the pane's 60 pixels. The pointer stays where it
    // is on plain text, so its image has to change with the frame alone.
    for (int i = 0; i < 20; ++i)
        p->appendText("more\n");
    p->setScrollBarShown(true);
    frame(0);
    EXPECT_EQ(pointerImage(), POINTER_SCROLL_TEXT);
}

TEST_F(Panes, FittingSizesThePaneToItsText)
{
    owner = probe("owner", 50, 50, 300, 300, 0);
    auto* p = new StyleTextGump(100, 10, 0, INK_WHITE);
    p->parseStyleEscapes("short\nthe longest line\nmid");
    p->place(0, 0, owner);
    // The pane starts at 100 x 10, but the result depends only on the text and the two margins.
    // The extra 1 in the width is needed because a run as wide as the line would wrap. "mid" has
    // no newline, yet as the open line it counts among the three.
    p->fitSize(4, 2);
    EXPECT_EQ(int(p->width), widthOf("the longest line") + 4 + 1);
    EXPECT_EQ(int(p->height), 3 * lineHeight() + 2);
    // This width takes "the longest" but not the whole line, so the text wraps into "short", "the
    // longest", "line" and "mid".
    p->setSize(widthOf("the longest") + 1, 10);
    p->fitHeight();
    EXPECT_EQ(int(p->height), 4 * lineHeight() + 1) << "wrapped into four lines";
}

} // namespace
