/// @file The widgets, styled text, menus, a page and a look pop-up in the data set's
/// interface stock and fort palette, drawn into the 8-bit buffer and written as
/// "testrun/ui/widgets.ppm", "texts.ppm", "tell.ppm" and "chat.ppm" of the build for a person to
/// look at; the stock's
/// pictures are checked for what the widgets rely on: textures that tile at their size
/// less one, corners placed by their centre and ticks that fit a small box.
#include "dataset_harness.h"

#include "core/BaseFile.h"
#include "core/archive.h"
#include "display/VFXDraw.h"
#include "core/config.h"
#include "display/ColorSort.h"
#include "display/ShapeTable.h"
#include "display/fonts.h"
#include "display/palette.h"
#include "display/playerColors.h"
#include "tests/display/picture_tools.h"
#include "ui/ButtonGump.h"
#include "ui/EditBuffer.h"
#include "ui/EditGump.h"
#include "ui/MessageBoxGump.h"
#include "ui/HtmlGump.h"
#include "ui/MenuGump.h"
#include "ui/ScrollGump.h"
#include "ui/StyleText.h"
#include "ui/look.h"
#include "ui/ChatGump.h"
#include "net/chat.h"
#include "net/packetCatalogue.h"
#include "tests/net/chat_battle.h"
#include "ui/menu.h"
#include "ui/ui.h"
#include "world/RiftType.h"
#include "world/RiftTypeTable.h"
#include "world/shapeDatabase.h"

#include <filesystem>
#include <sys/stat.h>

using namespace uitest;

namespace
{

namespace fs = std::filesystem;

// Fixture that sets the data set's fonts and panel pictures up for the widgets. Each test builds a
// screen, draws it in full and writes it out, then checks a few pixels or positions that would
// show a missing or misplaced part.
class Gallery : public DataSetHarness
{
protected:
    void SetUp() override
    {
        DataSetHarness::SetUp();
        initFonts(nullptr);
        // Panels made without a type of their own take this one. It is read after the base set-up,
        // which provides the data set's types.
        defaultPanelType = fortGumpType;
        defaultPanelFrame = 0;
    }
    void TearDown() override
    {
        // The default is global, so it is put back for tests that expect plain panels.
        defaultPanelType = 0;
        DataSetHarness::TearDown();
    }
    static const RiftType& stock() { return *getType(fortGumpType); }
};

TEST_F(Gallery, TheStockHoldsWhatTheWidgetsDraw)
{
    const RiftType& t = stock();
    ASSERT_NE(t.shapes, nullptr);
    for (int frame : {0, 1})
    {
        const FrameHeader f = readFrameHeader(t.shapes, frame);
        // Copies advance by the size less one, so a texture of size 1 would never advance.
        ASSERT_GT(f.w, 1);
        ASSERT_GT(f.h, 1);
        EXPECT_EQ(f.hx, 0);
        EXPECT_EQ(f.hy, 0);
        // Copies overlap by one pixel: the last column and row repeat the first.
        lockDrawSurface();
        // A known ground under the frame, so that pixels the frame leaves open compare equal
        // instead of showing what was drawn before.
        fillRect(0, 0, 64, 64, 7);
        drawShape(t.shapes, frame, 0, 0);
        unlockDrawSurface();
        int differing = 0;
        // The first column is compared with the last, then the first row with the last; a single
        // differing pixel would show as a seam between copies.
        for (int y = 0; y < f.h; ++y)
            differing += pixel(0, y) != pixel(f.w - 1, y);
        for (int x = 0; x < f.w; ++x)
            differing += pixel(x, 0) != pixel(x, f.h - 1);
        EXPECT_EQ(differing, 0) << "texture " << frame;
    }
    for (int i = 0; i < 4; ++i)
    {
        // Frames are grouped by letter: the table gives the first frame of group "I", at index 8,
        // and the four corners follow it.
        const FrameHeader f = readFrameHeader(t.shapes, t.firstFrameOf['I' - 'A'] + i);
        // The distances from the centre in both directions are added, so a hot spot may be off by
        // one pixel in one direction only. A corner 15 wide and high has its centre at 7, 7.
        EXPECT_LE(std::abs(f.hx - f.w / 2) + std::abs(f.hy - f.h / 2), 1) << "corner " << i;
    }
    for (int tick : {6, 7})
    {
        const FrameHeader f = readFrameHeader(t.shapes, t.firstFrameOf['L' - 'A'] + tick);
        // A check box of 14 pixels, as in the next test, keeps a pixel free on either side of a
        // tick 12 wide.
        EXPECT_LE(f.w, 12);
        EXPECT_LE(std::abs(f.hx - f.w / 2) + std::abs(f.hy - f.h / 2), 2) << "tick " << tick << " by its centre";
    }
}

TEST_F(Gallery, WidgetsAsAPlayerSeesThem)
{
    // The box is filled before it is placed, and its children's positions are relative to it: the
    // field at 30, 45 ends up at 200, 205 on the screen.
    auto* box = new MessageBoxGump;
    box->setSize(300, 160);
    box->setTitle(0, "Новое Имя Игры?");
    auto* field = new EditGump(240, 18, "Небесный форт", 0, TF_FILL | TF_EDGES | colorBlack, colorYellow);
    field->place(30, 45, box);
    field->buffer->setSelection(8, 13);
    auto* check = new CheckBoxGump(14, 14);
    // One box is ticked and the next left as built, so the picture shows both states side by side.
    check->setState(1);
    check->place(30, 75, box);
    auto* off = new CheckBoxGump(14, 14);
    off->place(50, 75, box);
    auto* bar = new ScrollBarGump(10, 90, colorTan, colorBlack);
    bar->place(280, 40, box);
    auto* flat = new ScrollBarGump(120, 10, colorTan, colorBlack);
    flat->place(80, 78, box);
    box->addButtons(110);
    box->place(170, 160, rootGump);
    // These two stand outside the box and show the states a button has besides the normal one.
    auto* pressed = new TextButtonGump(80, 18, "Нажата", 0, nullptr);
    pressed->place(20, 20, rootGump);
    pressed->setPressed(1);
    auto* disabled = new TextButtonGump(80, 18, "Нет", 0, nullptr);
    disabled->place(110, 20, rootGump);
    disabled->setEnabled(false);
    fullFrame();
    writeScreen("ui", "widgets");
    // The box is drawn: its face differs from the background, its corners stick out.
    EXPECT_NE(pixel(200, 200), BACKGROUND);
    // This pixel lies diagonally just outside the box, whose corner is at 170, 160, so only a
    // corner piece reaching beyond the panel can have coloured it.
    EXPECT_NE(pixel(169, 159), BACKGROUND);
}

TEST_F(Gallery, TextsMenusAndPagesAsAPlayerSeesThem)
{
    auto* pane = new StyleTextGump(280, 120, 0, findNearestColor(219, 213, 203));
    // One string takes the parser through colours, styles, fonts, an embedded picture, a tagged
    // link and the doubled tilde that stands for a plain one, and it is long enough to wrap as
    // well.
    pane->parseStyleEscapes("~3Styled text~.\nPlain, ~rred~., ~ggreen~., ~bblue~., ~yyellow~. and ~Bbold~N; ~Ishadowed~N "
                            "~Etext~*, a price of 25~[IfortGump.3] in a line that is long enough to wrap at the pane's "
                            "edge, ~[T1]~l~Ea link~[T0]~N~. and a tilde: ~~.\n~1Font 1 ~4font 4 ~5font 5 ~6font 6\n");
    pane->place(10, 10, rootGump);

    auto* page = new HtmlGump;
    page->setHtml("<h1>Help</h1>Pages are written in <b>mark-up</b>: <i>quiet</i> words, <c>emphasis</c>, <q>quotes</q>."
                  "<p>A paragraph, a picture <!\"fortGump.3\"> and <a href=\"#Rules\">a link</a>."
                  "<p><h3>A section</h3><p>Its text follows at once.");
    // The panel is 8 pixels larger than the page each way and the page sits at 4, 4, which leaves
    // an even border of 4.
    auto* backdrop = new TextureGump(HTML_GUMP_W + 8, HTML_GUMP_H + 8, TF_SUNKEN_PANEL, GF_SHOWN, fortGumpType, 0);
    backdrop->place(310, 6, rootGump);
    page->place(4, 4, backdrop);

    // Menus are built on a stack: the add calls go to the menu pushed last, and popMenu takes it
    // off and returns it. The submenu comes first because addSubMenu needs the finished menu.
    pushMenu(0);
    addMenuItem("Deeper", cmdDoNothing, 3, 1, 1);
    addMenuCheckItem(1, "Checked", cmdDoNothing, 4, 1, 1);
    MenuGump* child = popMenu();
    MenuGump* menu = pushFancyMenu();
    addMenuTitle("Watch tower");
    addMenuText("\nOwner: ~iNobody~.\nWeather: ~iwind~.\n");
    addMenuItem("Salvage 12~[IfortGump.3]", cmdDoNothing, 1, 1, 1);
    addMenuItem("Disabled", cmdDoNothing, 2, 1, 0);
    addMenuSeparator();
    addSubMenu("More", child, 1, 0);
    addMenuItem("Help", cmdDoNothing, 5, 1, 1);
    placeMenu(40, 250, rootGump);
    menu->flags &= ~GF_TRANSIENT; // the look pop-up below must not close it
    frame(0);
    const GumpRect more = menu->screenRect();
    // The title and the text above aren't counted as items. Salvage is 0, Disabled 1, the
    // separator 2 and More 3, so this is the middle of the entry that opens the submenu.
    const int moreY = more.top + int(menu->itemY[3] + menu->itemHeights[3] / 2);
    press(more.left + 20, moreY);
    frame(0);
    release(more.left + 20, moreY);
    frame(0);
    // Moving back to the first entry highlights it for the picture, and the submenu has to stay
    // open all the same, as the last check confirms.
    pointTo(more.left + 20, more.top + int(menu->itemY[0]) + 4);
    frame(0);

    auto* bar = new MenuGump(MF_HORZ | MF_CASCADE_ROOT);
    bar->addItem("Game", 0, 0, 0, nullptr);
    bar->addItem("Fort", 0, 0, 0, nullptr);
    bar->addItem("Options", 0, 0, 0, nullptr);
    bar->place(330, 440, rootGump, PLACE_NO_CLAMP);
    // The bar has to outlast the look pop-up too.
    bar->flags &= ~GF_TRANSIENT;

    showSquidLook(squidAt(30, 38), "Not enough energy");
    frame(0);
    fullFrame();
    writeScreen("ui", "texts");
    EXPECT_TRUE(child->flags & GF_SHOWN) << "the submenu is open in the picture";
}

TEST_F(Gallery, ATellAsAPlayerSeesIt)
{
    // The text carries its own controls: the entries starting with a dollar sign give the box its
    // choices, a check item and buttons, each with a label and a command. The caller gets a handle
    // rather than a pointer, and looks the box up by it.
    const int handle = openTellBox("<h3>A tell</h3>Its text is wrapped until the box is no more than half as high as "
                                   "it is wide, a price of 25~[IfortGump.3] included.`n"
                                   "$Menu=First choice,DoNothing,1 $Menu=Second choice,DoNothing,2 "
                                   "$Checked=Never again,DoNothing,3,1,1 $Button=Good,DoNothing,0 "
                                   "$ButtonInstant=Cancel,DoNothing,0",
                                   0, 0);
    ASSERT_NE(findGump(handle), nullptr);
    frame(0);
    fullFrame();
    writeScreen("ui", "tell");
    const GumpRect box = findGump(handle)->screenRect();
    // The sum of the left and right edges is twice the centre and so equals the screen width for a
    // centred box: on a screen 640 wide, a box from 170 to 470 gives 640. The 1 allows for an odd
    // remainder.
    EXPECT_NEAR(box.left + box.right, SCREEN_WIDTH, 1) << "centred";
}

TEST_F(Gallery, TheChatWindowAsAPlayerSeesIt)
{
    // The battle with its players has to exist before the window is made and lines arrive, since
    // the packets below name one of its subscribers as the sender.
    chattest::seatChatBattle();
    createChatGump();
    ChatGump* chat = chatGump();
    ASSERT_NE(chat, nullptr);
    clearChatText();
    // The window may already have a place from its creation. It is taken out first, then resized
    // and placed along the bottom edge of the screen.
    voidIfPlaced(chat);
    chat->setSize(420, 160);
    chat->place(0, float(SCREEN_HEIGHT) - 160, rootGump, 0);
    refreshChatGump(1);
    chatPrintf("Welcome to the zone.\n");
    for (int rank : {2, 7, 13})
    {
        std::vector<uint8_t> b(512);
        // The packet is written straight into b, which sets its maximum size and has to live until
        // the packet has been received.
        MxChat p(b.data(), int(b.size()));
        p.packet()->setVersion(CHAT_PACKET_VERSION);
        p.flags(CHAT_FLAG_ASCII);
        p.senderSubscriberId(chattest::BOB);
        p.nameText("Bob");
        const std::string line = formatRankIcons(rank) + "Bob (to Me)> rank " + std::to_string(rank) + " ~[Wsiren.wav]here";
        p.textText(line.c_str());
        // The line takes the same way in as one from another player, so the icons pass through the
        // receiving code before they reach the history.
        receiveChatPacket(p.packet(), "10.0.0.2");
    }
    chat->setInputText("BATTLE Bob: on my way");
    frame(0);
    fullFrame();
    writeScreen("ui", "chat");
    EXPECT_TRUE(isChatInputShown());
    int pictures = 0;
    const StyleText& history = *chat->pane->buffer;
    // Lines are made of elements, and those that aren't text are counted over the whole history.
    // The total of 5 covers the icons of all three ranks together.
    for (int i = 0; i < history.lineCount(); ++i)
        for (const auto& e : history.line(i))
            pictures += !e->isText();
    EXPECT_EQ(pictures, 5) << "the rank icons of the shipped icon type";
    // Icons stand on the baseline of their line: each frame's hot spot is its foot.
    const RiftType& icon = *getType(findTypeNum("icon"));
    for (int frame = 0; frame < icon.numFrames; ++frame)
    {
        const FrameHeader f = readFrameHeader(icon.shapes, frame);
        // The hot spot may lie on the last row or up to three rows lower: for an icon 12 high,
        // anywhere from 11 to 14.
        EXPECT_GE(f.hy, f.h - 1) << "icon frame " << frame;
        EXPECT_LE(f.hy, f.h + 2) << "icon frame " << frame;
    }
    // Undoes the seating at the start, so that the next test doesn't find itself in a battle.
    chattest::leaveChatBattle();
}

} // namespace
