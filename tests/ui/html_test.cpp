/// @file The page mark-up: golden conversions of every tag, conditional sections from
/// the configuration, links and their table, bounded output whatever the page, pages
/// from other players, and the page gump with its pane and links.
#include "style_fixture.h"

#include "ui/HtmlConverter.h"
#include "ui/HtmlGump.h"
#include "ui/ScrollGump.h"

#include <cstring>

using namespace uitest;

namespace
{

// Shared ground for the conversion tests. SetUp gives the configuration one true, one false and
// one non-numeric entry for conditional sections to name, and convert() runs a page through a
// converter with full-sized buffers and hands back everything it left behind: the text, the links
// and the background. PageGumps below builds on it to show the same mark-up in a real gump.
class Pages : public StyleFixture
{
protected:
    void SetUp() override
    {
        StyleFixture::SetUp();
        theConfiguration.append("yes = 1");
        theConfiguration.append("no = 0");
        theConfiguration.append("word = hello");
    }

    struct Result
    {
        std::string text;
        std::vector<std::pair<int, std::string>> links; ///< number and target
        std::string background;
    };

    // Turns the converter's raw buffers into values that EXPECT_EQ can compare. The origin
    // defaults to the program's own pages, and only the tests about other players pass Remote.
    static Result convert(const char* page, LinkOrigin origin = LinkOrigin::LocalData)
    {
        char out[HTML_TEXT_SIZE], links[HTML_LINKS_SIZE];
        // The walk over the targets stops at the first empty string, so the table must be zero
        // behind the last one.
        std::memset(links, 0, sizeof links);
        HtmlConverter c(out, sizeof out, links, sizeof links, origin);
        const int n = c.convert(page);
        Result r{std::string(out), {}, c.background};
        // The returned length leaves out the terminating null.
        EXPECT_EQ(size_t(n), r.text.size());
        // A link's number is the offset of its target in the table. The walk starts at 1 because 0
        // stands for no link, and each step skips a target and its null.
        for (int at = 1; at < HTML_LINKS_SIZE && links[at]; at += int(std::strlen(links + at)) + 1)
            r.links.emplace_back(at, links + at);
        return r;
    }
};

TEST_F(Pages, EveryTagConvertsToItsEscapes)
{
    // Every text ends in a line break, even an empty one. Breaks in the page become a single
    // space, and one at the very start vanishes. A paragraph normally gets a blank line before it,
    // but right after a heading the gap is already there, so "~*\n \na" shrinks to "~*\na"; white
    // space between the two does not bring it back, a letter or a <br> does. A </a> with no link
    // open still writes its codes, and nothing after it appears.
    struct Case
    {
        const char* page;
        const char* text;
    } cases[] = {
        {"Hello", "Hello\n"},
        {"a\nb", "a b\n"},
        {"a\n\nb", "a b\n"},
        {"a \nb", "a b\n"},
        {"\na", "a\n"},
        {"a\tb\rc\x01", "abc\n"},
        {"a>b", "ab\n"},
        {"<b>x</b>", "~N~Bx~N\n"},
        {"<B>x</B>", "~N~Bx~N\n"},
        {"a<br>b", "a\nb\n"},
        {"<c>x</c>", "~N~ix~.\n"},
        {"<i>x</i>", "~N~jx~.\n"},
        {"<q>x</q>", "~N~qx~.\n"},
        {"<h1>T</h1>", "~N~3~ET~*~N~.\n \n\n"},
        {"<h2>T</h2>", "~N~3~ET~*~N~.\n\n"},
        {"<h3>T</h3>", "~N~5~B~ET~*~N~.\n\n"},
        {"<p>a", "~*\n \na\n"},
        {"<h3>T</h3><p>a", "~N~5~B~ET~*~N~.\n~*\na\n"},
        {"<h3>T</h3>\n <p>a", "~N~5~B~ET~*~N~.\n ~*\na\n"},
        {"<h3>T</h3>x<p>a", "~N~5~B~ET~*~N~.\nx~*\n \na\n"},
        {"<h3>T</h3><br><p>a", "~N~5~B~ET~*~N~.\n\n~*\n \na\n"},
        {"<!\"fortGump.3\">", "~[IfortGump.3]\n"},
        {"<! \"fortGump.3>", "~[IfortGump.3]\n"},
        {"<!>x", "x\n"},
        {"<~r>red<~.>", "~rred~.\n"},
        {"<unknown attr=1>x</unknown>", "x\n"},
        {"a<b", "a\n"},
        {"<a name=\"top\">t</a>", "t~[T0]~N~.\n"},
        {"<a href=page>t</a>", "~[T0]~l~Et~[T0]~N~.\n"},
        {"a</a>b", "a~[T0]~N~.\n"},
        {"<a href=\"x\">1</a></a>2<b>3", "~[T1]~l~E1~[T0]~N~.~[T0]~N~.\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(convert(c.page).text, c.text) << c.page;
}

TEST_F(Pages, SectionsFollowTheConfigurationAndAFalseOneEndsAtTheNextEnd)
{
    // Only a non-zero number counts as true: the word "hello" and a missing entry are both false.
    // Skipping does not count nested sections, so in the second nested case the first </?> ends
    // the false section, C is shown and the second </?> does nothing. Tags inside a skipped
    // section leave no trace, and a false section without an end swallows the rest of the page.
    struct Case
    {
        const char* page;
        const char* text;
    } cases[] = {
        {"<?yes=>A</?>B", "AB\n"},
        {"<?no=>A</?>B", "B\n"},
        {"<?missing=>A</?>B", "B\n"},
        {"<?word=>A</?>B", "B\n"},
        {"<?!no=>A</?>B", "AB\n"},
        {"<?!yes=>A</?>B", "B\n"},
        {"<?yes=>A<?no=>B</?>C</?>D", "ACD\n"},
        {"<?no=>A<?yes=>B</?>C</?>D", "CD\n"},
        {"<?no=>a<b>b</a>c<!\"x\"></?>d", "d\n"},
        {"<?no=>A", "\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(convert(c.page).text, c.text) << c.page;
}

TEST_F(Pages, LinksAreNumberedByTheirPlaceInTheTable)
{
    // "first" takes bytes 1 to 5 and its null byte 6, so the second target starts at 7. The # of a
    // local target is not stored.
    const Result r = convert("<a href=\"#first\">one</a> <a href=\"http://x/y\">two</a> <ba=\"sky.gif\">");
    EXPECT_EQ(r.text, "~[T1]~l~Eone~[T0]~N~. ~[T7]~l~Etwo~[T0]~N~. \n");
    EXPECT_EQ(r.links, (std::vector<std::pair<int, std::string>>{{1, "first"}, {7, "http://x/y"}}));
    EXPECT_EQ(r.background, "sky.gif");
    // The short and the long spelling of the tag both set the background, with or without quotes.
    EXPECT_EQ(convert("<background=night>x").background, "night");

    // A full table gives the links that no longer fit the number 0; nothing is written
    // past it.
    std::string page;
    // Each target takes 90 letters and a null, 91 bytes, and the label is the link's index so that
    // a link can be found again in the text.
    for (int i = 0; i < 100; ++i)
        page += "<a href=\"" + std::string(90, char('a' + i % 26)) + "\">" + std::to_string(i) + "</a>";
    // The converter is told the plain sizes. The 16 bytes behind each buffer keep their fill
    // pattern unless something writes too far.
    char out[HTML_TEXT_SIZE + 16], links[HTML_LINKS_SIZE + 16];
    std::memset(out, 0x55, sizeof out);
    std::memset(links, 0x55, sizeof links);
    HtmlConverter c(out, HTML_TEXT_SIZE, links, HTML_LINKS_SIZE);
    c.convert(page.c_str());
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(uint8_t(out[HTML_TEXT_SIZE + i]), 0x55);
        EXPECT_EQ(uint8_t(links[HTML_LINKS_SIZE + i]), 0x55);
    }
    const std::string text(out);
    // Byte 0 is never a link, hence the minus one. Targets start at 1, 92, 183 and so on, so the
    // last stored one is at 1 + (stored - 1) * 91 and the next would have been at 1 + stored * 91.
    const int stored = (HTML_LINKS_SIZE - 1) / 91;
    EXPECT_NE(text.find("~[T" + std::to_string(1 + (stored - 1) * 91) + "]"), std::string::npos);
    EXPECT_EQ(text.find("~[T" + std::to_string(1 + stored * 91) + "]"), std::string::npos);
    // The label equals the index, so the first link without room is the one labelled with the
    // number stored. The closing ~ keeps a label such as 4 from matching 41.
    EXPECT_NE(text.find("~[T0]~l~E" + std::to_string(stored) + "~"), std::string::npos) << "the first that did not fit";
}

TEST_F(Pages, EveryWriteStaysInsideTheText)
{
    // With 300 bytes the limit for running text lies at 300 - 256 = 44, so the characters at
    // offsets 0 to 44 are kept, 45 in all. Tags may go beyond it: 40 letters and the first <b></b>
    // already reach 46. The T is then the first running character past the limit and ends the
    // page, so even the </b> behind it writes nothing. A picture name that does not fit is left
    // out whole, and the text around it stays.
    struct Case
    {
        const char* what;
        std::string page;
        size_t size;
        std::string text;
    } cases[] = {
        {"running text stops 256 bytes before the end", std::string(1000, 'x'), 300, std::string(45, 'x') + "\n"},
        {"a picture name longer than the text", "ab<!\"" + std::string(5000, 'p') + "\">cd", 300, "abcd\n"},
        {"tags go on after the text stopped, as long as they fit", std::string(40, 'x') + "<b></b><b></b><b>T</b>", 300,
         std::string(40, 'x') + "~N~B~N~N~B~N~N~B\n"},
        {"a text of two bytes", "abc", 2, "\n"},
    };
    for (const Case& c : cases)
    {
        // The vector is 16 bytes longer than the size the converter hears of, as a guard zone.
        // These pages hold no links, so no table is handed over.
        std::vector<char> out(c.size + 16, char(0x55));
        HtmlConverter conv(out.data(), int(c.size), nullptr, 0);
        conv.convert(c.page.c_str());
        EXPECT_EQ(std::string(out.data()), c.text) << c.what;
        for (size_t i = c.size; i < out.size(); ++i)
            EXPECT_EQ(uint8_t(out[i]), 0x55) << c.what;
    }
    // Tags alone up to the very end: each one whole or not at all, the end still there.
    std::string tags = std::string(44, 'x');
    for (int i = 0; i < 60; ++i)
        tags += "<h1></h1>";
    std::vector<char> out(316, char(0x55));
    HtmlConverter conv(out.data(), 300, nullptr, 0);
    const int n = conv.convert(tags.c_str());
    // 299 characters at most, so that the null still fits into the 300 bytes.
    EXPECT_LE(n, 299);
    EXPECT_EQ(out[size_t(n) - 1], '\n');
    EXPECT_EQ(out[size_t(n)], '\0');
    for (size_t i = 300; i < out.size(); ++i)
        EXPECT_EQ(uint8_t(out[i]), 0x55);
    // One empty heading is exactly 15 characters, so this compares the whole first one, which
    // starts behind the 44 letters.
    EXPECT_EQ(std::string(out.data()).substr(44, 15), "~N~3~E~*~N~.\n \n");
}

TEST_F(Pages, APageFromAnotherPlayerRunsNothingAndPlaysNothing)
{
    // In a page from another player a tilde in the text is doubled and so stays a plain character.
    // Of the escapes written as tags the colour one passes, while <~[> and <~~> are dropped. A
    // picture name loses its brackets and tildes, so it can't close its own escape and start a
    // second one.
    struct Case
    {
        const char* page;
        const char* local;
        const char* remote;
    } cases[] = {
        {"~[Wboom.wav]", "~[Wboom.wav]\n", "~~[Wboom.wav]\n"},
        {"<~[>Wboom.wav]", "~[Wboom.wav]\n", "Wboom.wav]\n"},
        {"<~~>x", "~~x\n", "x\n"},
        {"<!\"a]~[Wboom.wav\">", "~[Ia]~[Wboom.wav]\n", "~[IaWboom.wav]\n"},
        {"<~r>red", "~rred\n", "~rred\n"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(convert(c.page).text, c.local) << c.page;
        EXPECT_EQ(convert(c.page, LinkOrigin::Remote).text, c.remote) << c.page;
    }
    // Reading the posted commands also empties them, so this clears the ground for the checks
    // below.
    postedCommands();
    // A command tag acts during the conversion itself; no gump is needed.
    convert("<$Tell#Hello>");
    EXPECT_EQ(postedCommands(), "Tell#Hello;");
    convert("<$Config#cheat=1>", LinkOrigin::Remote);
    EXPECT_EQ(postedCommands(), "");
    EXPECT_NE(traced().find("not run"), std::string::npos);
}

// Adds a page gump under a probe gump. The probe is the owner, so the events that the page sends
// up are recorded under the name "owner".
class PageGumps : public Pages
{
protected:
    // The mark-up is set before the gump is placed, and one frame runs so that the text pane has
    // been laid out before a test looks at it.
    HtmlGump* page(const char* text, LinkOrigin origin = LinkOrigin::LocalData)
    {
        owner = probe("owner", 0, 0, 640, 480, 0);
        auto* g = new HtmlGump;
        g->setHtml(text, origin);
        g->place(100, 80, owner);
        frame(0);
        return g;
    }
    ProbeGump* owner = nullptr;
};

TEST_F(PageGumps, ThePaneFillsThePageAndScrollsALongOne)
{
    std::string text = "<h1>Title</h1>";
    // Sixty paragraphs are more than the pane can show, which is what brings up the scroll bar.
    for (int i = 0; i < 60; ++i)
        text += "<p>Paragraph " + std::to_string(i);
    HtmlGump* g = page(text.c_str());
    ASSERT_NE(g->textGump, nullptr);
    EXPECT_EQ(g->textGump->width, HTML_GUMP_W);
    EXPECT_EQ(g->textGump->height, HTML_GUMP_H);
    EXPECT_EQ(g->textGump->textContext.font, 5);
    EXPECT_EQ(g->textGump->textContext.color, INK_PALE_GREY);
    EXPECT_TRUE(g->textGump->bar->flags & GF_SHOWN);
    EXPECT_EQ(g->textGump->scrollPosition(), 0);
    g->textGump->scrollToEnd();
    frame(0);
    EXPECT_GT(g->textGump->scrollPosition(), 0);
    EXPECT_TRUE(g->textGump->isAtEnd());

    // A new page replaces the pane and starts at the top.
    const int old = g->textGump->uniqueHandle;
    // The old pane is remembered by its handle, because its pointer must not be used once the page
    // has been replaced.
    g->setHtml("short");
    frame(0);
    EXPECT_EQ(findGump(old), nullptr);
    ASSERT_NE(g->textGump, nullptr);
    EXPECT_EQ(g->textGump->scrollPosition(), 0);
    EXPECT_EQ(g->textGump->width, HTML_GUMP_W);
}

TEST_F(PageGumps, AClickOnALinkTellsTheOwnerItsTarget)
{
    HtmlGump* g = page("Go <a href=\"#Rules\">rules</a> or <a href=\"cmd:Tell#Hi\">hi</a>");
    int w = 0, h = 0;
    // Font and ink must be those of the pane, or the measured width of "Go " would not lead to the
    // link.
    TextContext c = plain(5, INK_PALE_GREY);
    measureText("Go ", w, h, c);
    seen.clear();
    // The page stands at 100, 80, so this point is 3 pixels into the word "rules" and 3 below the
    // top of its line.
    press(100 + w + 3, 83);
    frame(0);
    release(100 + w + 3, 83);
    frame(0);
    int number = 0;
    // The click report carries the link number in its y.
    for (const Seen& s : seen)
        if (s.gump == "owner" && s.code == cmdSTGTextLeftClicked)
            number = s.y;
    ASSERT_GT(number, 0);
    EXPECT_STREQ(g->linkTarget(number), "Rules");
    EXPECT_EQ(g->linkTarget(number + 1), nullptr) << "only the start of a target is a link number";
    EXPECT_EQ(g->linkTarget(0), nullptr);

    // "Rules" starts at 1 and takes 5 letters and a null, so the second target is at 7.
    const int command = number + int(std::strlen("Rules")) + 1;
    ASSERT_STREQ(g->linkTarget(command), "cmd:Tell#Hi");
    postedCommands();
    g->followLink(command);
    EXPECT_EQ(postedCommands(), "Tell#Hi;") << "a page of the program's own";
    HtmlGump* remote = page("<a href=\"cmd:Tell#Bye\">bye</a>", LinkOrigin::Remote);
    // The only link of a page is number 1. Its target is stored like any other; the refusal comes
    // when it is followed.
    remote->followLink(1);
    EXPECT_EQ(postedCommands(), "");
    EXPECT_NE(traced().find("ignored"), std::string::npos);
}

} // namespace
