/// @file Look pop-ups: their text and place, four seconds of life, one at a time, the
/// notes that close when the pointer leaves their gump, and the look messages of gumps,
/// which show nothing.
#include "style_fixture.h"

#include "ui/look.h"

using namespace uitest;

namespace
{

// Fixture for the pop-ups. looks() collects the live ones among the root's children, which is how
// each test sees that a pop-up came, was replaced or went away, and lookContext() is the style
// they are drawn in, used to measure and draw the same text for comparison.
class Looks : public StyleFixture
{
protected:
    /// The live look pop-ups under the root.
    static std::vector<LookGump*> looks()
    {
        std::vector<LookGump*> out;
        for (Gump* g = rootGump->child; g; g = g->next)
            if (auto* l = dynamic_cast<LookGump*>(g); l && !l->isDead())
                out.push_back(l);
        return out;
    }
    static TextContext lookContext()
    {
        TextContext c = plain(0, INK_WHITE);
        c.flags = TEXT_SHADOW;
        c.shadowColor = INK_BLACK;
        return c;
    }
};

// Follows one pop-up through its life: place, size and style first, then the pixels, then both
// ways it ends, by time and by the death of its squid.
TEST_F(Looks, ASquidsPopUpShowsItsTextOverTheSquidForFourSeconds)
{
    const int sid = squidAt(20, 20); // screen 320, 220 at scroll 0, 0
    EXPECT_EQ(showSquidLook(sid, "That battle began"), 1);
    frame(0);
    ASSERT_EQ(looks().size(), 1u);
    LookGump* look = looks()[0];
    EXPECT_EQ(look->gumpType, GUMP_TYPE_LOOK);
    EXPECT_EQ(look->depth, zoLOOKGUMP);
    EXPECT_TRUE(look->flags & GF_TRANSIENT);
    EXPECT_EQ(look->parentSid, sid);
    EXPECT_EQ(look->screenRect().left, 320);
    EXPECT_EQ(look->screenRect().top, 220);
    EXPECT_EQ(runsOf(look->line), (std::vector<RunData>{{"That battle began", 0, INK_WHITE, 0, TEXT_SHADOW, 0}}));
    int w, h;
    measureText("That battle began", w, h, lookContext());
    // Three pixels of margin on the left and right and two above and below, which matches the text
    // starting at 323, 222 in the drawing check.
    EXPECT_EQ(int(look->width), w + 6);
    EXPECT_EQ(int(look->height), h + 4);

    // White text with a black shadow, 3 right of and 2 below its corner, no background.
    fullFrame();
    // The pop-up's pixels are kept first, then the text alone is drawn at the same place. Equal
    // pictures mean that the pop-up adds nothing but its text.
    const auto shown = picture(320, 220, w + 6, h + 4);
    drawNow([&] { ::drawText("That battle began", 323, 222, lookContext()); });
    EXPECT_EQ(shown, picture(320, 220, w + 6, h + 4));

    // 3.9 seconds are still inside the four, and another 0.2 make 4.1.
    frame(3.9);
    EXPECT_EQ(looks().size(), 1u);
    frame(0.2);
    EXPECT_TRUE(looks().empty()) << "gone after four seconds";

    showSquidLook(sid, "again");
    frame(0);
    // No time passes here, so only the loss of the squid can have closed the pop-up.
    getSquid(sid)->destroySquid(0);
    frame(0);
    EXPECT_TRUE(looks().empty()) << "gone with its squid";
}

TEST_F(Looks, ANewPopUpClosesTheOneBefore)
{
    showSquidLook(squidAt(10, 10), "first");
    showSquidLook(squidAt(12, 10), "second");
    frame(0);
    ASSERT_EQ(looks().size(), 1u);
    // The stored text has the pop-up's own style escapes in front of the words.
    EXPECT_EQ(looks()[0]->text, "~0~w~Esecond");
}

TEST_F(Looks, NotesUnderAGumpCloseWhenThePointerLeavesIt)
{
    // Both functions share one signature, so a plain function pointer lets the same steps run for
    // each.
    struct Case
    {
        const char* what;
        void (*show)(int, int, Gump*);
        const char* text;
    } cases[] = {
        {"no energy", showNoEnergyLook, "Не хватает энергии для постройки"},
        {"none in inventory", showNoneInInventoryLook, "None in inventory"},
    };
    for (const Case& c : cases)
    {
        ProbeGump* button = probe("button", 100, 100, 40, 20);
        // The pointer must be over the button before the note appears, since the note lives only
        // as long as it stays there.
        pointTo(110, 110);
        c.show(100, 120, button);
        frame(0);
        ASSERT_EQ(looks().size(), 1u) << c.what;
        LookGump* note = looks()[0];
        EXPECT_EQ(note->owner, button) << c.what;
        // The button ends at 120, so a note at 140 is clear of it.
        EXPECT_EQ(note->screenRect().top, 140) << c.what;
        EXPECT_EQ(runsOf(note->line).at(0).text, c.text) << c.what;
        // The button spans 100 to 140 across and 100 to 120 down: 130, 115 is another point inside
        // it, and 150, 115 further down is outside.
        pointTo(130, 115);
        frame(0.5);
        EXPECT_EQ(looks().size(), 1u) << c.what << ": still over the button";
        pointTo(150, 115);
        frame(0);
        EXPECT_TRUE(looks().empty()) << c.what << ": the pointer left, long before four seconds";
        // Ends the case with an empty root, so that the next button is the only one under the
        // pointer.
        button->kill();
        frame(0);
    }
}

TEST_F(Looks, AGumpsLookMessageShowsNoPopUp)
{
    ProbeGump* g = probe("looked at", 100, 100, 60, 60);
    g->setLookMessage("%s", "A tower");
    pointTo(120, 120);
    // Two seconds without a pointer move. The gump is asked for its look once in that time, not
    // once a frame.
    for (int i = 0; i < 10; ++i)
        frame(0.2);
    EXPECT_EQ(g->looks, 1) << "asked once for the rest";
    EXPECT_TRUE(looks().empty());
}

} // namespace
