/// @file Pictures and background pictures: the drawing variants of a picture, its
/// pixel hit test, and a background GIF that posts its command for presses only.
#include "widget_fixture.h"

#include "tests/display/gif_builder.h"
#include "ui/PictureGump.h"

#include <filesystem>
#include <fstream>

using namespace uitest;

namespace
{

// Shows pictures and a background on the root gump and compares the screen with expected letters,
// then probes hit tests and input. The fixture swaps the highlight colours for a single one, so a
// highlighted picture has a predictable look, and undoes this after each test. The background test
// writes a small GIF itself, points the configuration at it, and watches through the input event
// hook whether an input makes the background post its command.
class Pictures : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        std::memcpy(savedHighlight, HIGHLIGHT_TABLE, 256);
        std::memset(redBoostTable, HIGHLIGHTED, 256);
    }
    void TearDown() override
    {
        std::memcpy(redBoostTable, savedHighlight, 256);
        // The hook is global and would go on collecting events in later tests.
        inputEventHook = nullptr;
        WidgetFixture::TearDown();
    }
    // A highlight and a shadow read as the same letter, so the cases tell them apart by position.
    static constexpr int HIGHLIGHTED = SHADOWED; ///< '#' as well: the highlight table's one colour
    uint8_t savedHighlight[256];
};

TEST_F(Pictures, APictureIsDrawnPlainDarkHighlightedOrWithAShadow)
{
    struct Case
    {
        const char* what;
        uint32_t flags;
        std::vector<std::string> rows;
    } const cases[] = {
        {"plain", 0, {"abca.....", "defd.....", "abca.....", ".........", ".........", ".........", "........."}},
        {"dark", PICTURE_DARK, {"1231.....", "4564.....", "1231.....", ".........", ".........", ".........", "........."}},
        {"highlighted", PICTURE_HIGHLIGHT,
         {"####.....", "####.....", "####.....", ".........", ".........", ".........", "........."}},
        {"a drop shadow 5 right and 4 below, under the picture", PICTURE_DROP_SHADOW,
         {"abca.....", "defd.....", "abca.....", ".........", ".....####", ".....####", ".....####"}},
    };
    // The window is 9 by 7 because the shadow of a 4 by 3 picture, moved 5 right and 4 down, ends
    // at 4 + 5 and 3 + 4. The picture is killed and a frame run before the next case uses the same
    // spot.
    for (const Case& c : cases)
    {
        auto* p = new PictureGump(fortGumpType, 0, c.flags);
        EXPECT_EQ((std::vector<float>{p->width, p->height}), (std::vector<float>{4, 3}));
        p->place(20, 20, rootGump);
        fullFrame();
        EXPECT_EQ(picture(20, 20, 9, 7), c.rows) << c.what;
        p->kill();
        frame(0);
    }
}

TEST_F(Pictures, TheHitTestFollowsThePicturesPixels)
{
    auto* corner = new PictureGump(fortGumpType, 3, 0); // 3 x 3 around its centre
    corner->place(30, 40, rootGump);
    EXPECT_EQ((std::vector<float>{corner->offsetX, corner->offsetY}), (std::vector<float>{1, 1}));
    // The hit area is x 30 to 32 and y 40 to 42, counted from the place given. If the offset of 1
    // moved it, (29, 41) would be a hit.
    struct Case
    {
        int x, y;
        bool hit;
    } const cases[] = {{30, 40, true}, {32, 42, true}, {33, 40, false}, {29, 41, false}, {31, 43, false}};
    for (const Case& c : cases)
        EXPECT_EQ(corner->hitTest(c.x, c.y), c.hit) << c.x << "," << c.y;
    PictureGump none(0, 0, 0);
    EXPECT_FALSE(none.hitTest(0, 0));
}

TEST_F(Pictures, ABackgroundShowsItsGifAndPostsItsCommandForPressesOnly)
{
    GifBuilder gif;
    gif.width = 3;
    gif.height = 2;
    gif.globalColours = 256;
    const std::vector<uint8_t> bytes = gif.literal({INK_TAN, INK_YELLOW, INK_TAN, INK_GREY, INK_GREY, INK_YELLOW});
    const std::string path = (std::filesystem::current_path() / "title.gif").string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // The background's name takes the place of {local.1}, so "title" leads to the file just
    // written and "nowhere" to none.
    theConfiguration.append(("BackgroundGifSpec = \"" + std::filesystem::current_path().string() + "/{local.1}.gif\"").c_str());

    auto* missing = new BackgroundGump("nowhere");
    EXPECT_EQ(missing->image, nullptr);
    EXPECT_EQ(missing->width, 0);

    auto* bg = new BackgroundGump("title");
    ASSERT_NE(bg->image, nullptr);
    EXPECT_EQ((std::vector<float>{bg->width, bg->height}), (std::vector<float>{3, 2}));
    bg->place(0, 0, rootGump);
    fullFrame();
    EXPECT_EQ(picture(0, 0, 4, 2), (std::vector<std::string>{"tyt.", "ggy."}));

    // Static because the hook's lambda captures nothing and can only reach a variable of static
    // lifetime.
    static std::vector<InputEvent> taken;
    taken.clear();
    inputEventHook = [](const InputEvent& e) { taken.push_back(e); };
    click(1, 1); // no command yet: the background takes nothing
    bg->setCommand(cmdDoNothing, 7, 8);
    EXPECT_TRUE(bg->flags & GF_MOUSE);
    struct Case
    {
        const char* what;
        int32_t code;
        bool posts;
    } const cases[] = {
        {"Escape", 27, true},
        {"a left press", IE_LEFT_BUTTON, true},
        {"a right press", IE_RIGHT_BUTTON, true},
        {"a left press with Shift", IE_SHIFT | IE_LEFT_BUTTON, true},
        {"a left release", IE_LEFT_BUTTON | IE_RELEASE, false},
        {"a right release", IE_RIGHT_BUTTON | IE_RELEASE, false},
        {"another key", 'a', false},
    };
    for (const Case& c : cases)
    {
        taken.clear();
        postInputEvent(c.code, 1, 1);
        // Two frames, since the press must be handled before the command it posts can reach the
        // hook as an event of its own.
        frame(0);
        frame(0);
        bool posted = false;
        // The input itself may be among the events taken, so code and both arguments must match
        // the command set above.
        for (const InputEvent& e : taken)
            posted = posted || (e.code == cmdDoNothing && e.x == 7 && e.y == 8);
        EXPECT_EQ(posted, c.posts) << c.what;
    }
}

} // namespace
