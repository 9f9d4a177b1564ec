/// @file Message boxes: the answer buttons and their layout, Enter in a field of the box,
/// answers that refuse to close, and a title shown as it stands.
#include "widget_fixture.h"

#include "ui/ButtonGump.h"
#include "ui/EditGump.h"
#include "ui/MessageBoxGump.h"
#include "ui/StyleText.h"

using namespace uitest;

namespace
{

/// A box whose answers are counted (in counters that outlive it) and refused until
/// allowed.
class AskingBox : public MessageBoxGump
{
public:
    // The call is counted before the verdict is returned, so a refused answer still counts. That
    // lets a case tell "asked and refused" from "not asked at all".
    bool accept() override
    {
        ++accepts;
        return mayClose;
    }
    bool cancel() override
    {
        ++cancels;
        return mayClose;
    }
    // Static because an answer may destroy the box before the test reads the counts. One set
    // serves every box, so a test that reads them resets them before it opens its own.
    static inline int accepts = 0, cancels = 0;
    static inline bool mayClose = true;
};

class MessageBoxes : public WidgetFixture
{
protected:
    // Builds the box in the order title, optional field, buttons, place, and keeps its handle.
    // After an answer the returned pointer may dangle, so callers ask closed() before they touch
    // the box again.
    AskingBox* open(bool withField = false)
    {
        auto* box = new AskingBox;
        box->setTitle(0, "Новое Имя Игры?");
        if (withField)
        {
            field = new EditGump(160, 18, "fort", 0, TF_FILL | INK_BLACK, INK_YELLOW);
            // The Enter case needs the key to act as an answer and not as a line break in the
            // text.
            field->newlineOnEnter = 0;
            field->place(20, 40, box);
        }
        // With -1 the box picks the height of the button row itself; a given height goes through
        // layoutButtons(), as the layout test does with 70.
        box->addButtons(-1);
        box->place(100, 100, rootGump);
        box->setDialog(true);
        handle = box->uniqueHandle;
        return box;
    }
    bool closed() const { return findGump(handle) == nullptr; }
    static void clickOn(Gump* g)
    {
        // The buttons are children of the box, so the click needs their screen rectangle; 3 pixels
        // in from the corner is inside the button and off its edge.
        const GumpRect r = g->screenRect();
        click(r.left + 3, r.top + 3);
    }

    EditGump* field = nullptr;
    int handle = 0;
};

TEST_F(MessageBoxes, TheButtonsSitCentredTenApartBelowTheTitle)
{
    AskingBox* box = open();
    EXPECT_EQ(box->gumpType, GUMP_TYPE_MESSAGE_BOX);
    EXPECT_EQ((std::vector<float>{box->width, box->height}), (std::vector<float>{200, 100}));
    EXPECT_EQ(std::string(box->acceptButton->getLabel()), "OK");
    EXPECT_EQ(std::string(box->cancelButton->getLabel()), "Отмена");
    EXPECT_EQ(box->title->width, 160);
    EXPECT_EQ(box->title->x, 20) << "centred";
    // The row is both buttons plus the gap of 10. Widths of 50 and 60, for example, make 120,
    // which puts the first button at (200 - 120) / 2 = 40 and the second at 40 + 50 + 10 = 100.
    const float total = box->acceptButton->width + box->cancelButton->width + 10;
    EXPECT_EQ(box->acceptButton->x, (200 - total) * 0.5f);
    EXPECT_EQ(box->cancelButton->x, box->acceptButton->x + box->acceptButton->width + 10);
    EXPECT_EQ(box->acceptButton->y, 10 + 20 + 15);
    box->layoutButtons(70);
    EXPECT_EQ(box->cancelButton->y, 70);
}

TEST_F(MessageBoxes, AnswersCloseTheBoxWhenTheyAllowIt)
{
    struct Case
    {
        const char* what;
        bool field;
        char how; ///< 'a' accept button, 'c' cancel button, 'e' Enter in the field, 'o' a foreign EGReturn
        bool mayClose;
        int accepts, cancels;
        bool closes;
    } const cases[] = {
        {"OK accepts", false, 'a', true, 1, 0, true},
        {"Отмена cancels", false, 'c', true, 0, 1, true},
        {"Enter in the box's field acts like OK", true, 'e', true, 1, 0, true},
        {"an answer that refuses leaves the box open", true, 'e', false, 1, 0, false},
        {"a refused cancel too", false, 'c', false, 0, 1, false},
        {"EGReturn from a field elsewhere is no answer", false, 'o', true, 0, 0, false},
    };
    for (const Case& c : cases)
    {
        // The counters are static and would otherwise carry the previous case's answers into this
        // one.
        AskingBox::accepts = AskingBox::cancels = 0;
        AskingBox::mayClose = c.mayClose;
        AskingBox* box = open(c.field);
        if (c.how == 'a')
            clickOn(box->acceptButton);
        else if (c.how == 'c')
            clickOn(box->cancelButton);
        else if (c.how == 'e')
        {
            // The field is not clicked first, so this case also depends on the opened box giving
            // it the keyboard.
            key(13);
            frame(0);
        }
        else
        {
            // The command names the root gump as its sender, which is no field of this box, so the
            // box has to leave it alone.
            postCommand(cmdEGReturn, rootGump->uniqueHandle, 0);
            frame(0);
        }
        EXPECT_EQ(AskingBox::accepts, c.accepts) << c.what;
        EXPECT_EQ(AskingBox::cancels, c.cancels) << c.what;
        EXPECT_EQ(closed(), c.closes) << c.what;
        // A box that refused is still there and would be a second dialog in the next case. The
        // pointer is used only after closed() has found the handle alive.
        if (!closed())
            box->kill();
        frame(0);
        EXPECT_TRUE(noDialogOpen()) << c.what;
    }
}

TEST_F(MessageBoxes, TheTitleShowsATildeAsItStands)
{
    auto* box = new MessageBoxGump;
    box->setTitle(0, "~r5~");
    box->place(100, 100, rootGump);
    fullFrame();
    // Taken before the reference is drawn, because that drawing covers the same pixels.
    const std::vector<std::string> shown = picture(120, 110, 160, 20);
    // The same text drawn by the font alone, in the title's context, at the same place.
    TextContext context;
    context.flags = TEXT_SHADOW;
    context.font = 3;
    context.color = INK_WHITE;
    context.shadowDx = context.shadowDy = 1;
    drawNow([&] {
        // The panel runs from (100, 100) to (300, 200), the box's own 200 by 100. The comparison
        // includes the pixels between the letters, so the background has to match too.
        drawPanel(100, 100, 300, 200, TF_RAISED_PANEL, fortGumpType, 0);
        drawText("~r5~", 120, 110, context);
    });
    EXPECT_EQ(shown, picture(120, 110, 160, 20));
}

} // namespace
