/// @file The title splash over the generated title pictures: the order of its pictures
/// in time, input that ends it before or during a picture, the repaint while it runs,
/// and a picture of the wrong size that is refused.
#include "dataset_harness.h"

#include "platform/gif_writer.h"
#include "ui/titleSplash.h"

#include <filesystem>
#include <set>

namespace
{

using namespace uitest;

/// What the screen showed at each wait of the splash.
struct Look
{
    int picture;
    int colours; ///< distinct palette indices on the screen
};

std::vector<Look> looks;
/// Milliseconds waited in all.
int waited = 0;
/// The wait (counted from 1) at which a key arrives; 0 for none.
int keyAtWait = 0;
/// Whether a repaint at the first wait put the picture back over a scribbled screen.
bool repaintRestored = false;

int distinctColours()
{
    std::set<uint8_t> seen;
    const uint8_t* p = dibSurf->pixels();
    for (size_t i = 0; i < size_t(SCREEN_WIDTH) * SCREEN_HEIGHT; i += 7)
        seen.insert(p[i]);
    return int(seen.size());
}

class TitleSplash : public DataSetHarness
{
protected:
    void SetUp() override
    {
        DataSetHarness::SetUp();
        looks.clear();
        waited = keyAtWait = 0;
        repaintRestored = false;
        setSleepSource(&TitleSplash::sleep);
    }
    void TearDown() override
    {
        setSleepSource(nullptr);
        DataSetHarness::TearDown();
    }

    /// The splash's waits move the fake clock on and note what is on the screen.
    static void sleep(int ms)
    {
        if (looks.empty() || looks.back().picture != titlePictureShown())
            looks.push_back(Look{titlePictureShown(), distinctColours()});
        if (looks.size() == 1 && waited == 0)
        {
            const uint8_t before = pixel(320, 240);
            fillScreenRectAndPresent(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 200);
            windowProc(WM_PAINT, 0, 0);
            repaintRestored = pixel(320, 240) == before && distinctColours() > 1;
        }
        waited += ms;
        advance(ms / 1000.0);
        if (keyAtWait && int(looks.size()) >= 1 && waited >= keyAtWait)
        {
            key(keyCode('A'));
            keyAtWait = 0;
        }
    }

    static bool screenBlack()
    {
        for (uint8_t p : pixels())
            if (p != 0)
                return false;
        return true;
    }
};

TEST_F(TitleSplash, ShowsBothPicturesInTurnAndEndsBlack)
{
    showTitleScreen();
    ASSERT_EQ(looks.size(), 2u);
    EXPECT_EQ(looks[0].picture, 0);
    EXPECT_EQ(looks[1].picture, 6);
    for (const Look& l : looks)
        EXPECT_GT(l.colours, 8) << "picture " << l.picture << " is blank";
    EXPECT_GE(waited, 2 * TITLE_FIRST_MS);
    EXPECT_LT(waited, 2 * TITLE_FIRST_MS + 100);
    EXPECT_TRUE(repaintRestored);
    EXPECT_TRUE(screenBlack());
    EXPECT_FALSE(titleScreenShown());
    EXPECT_EQ(titlePictureShown(), -1);
}

TEST_F(TitleSplash, InputEndsItEarly)
{
    struct Case
    {
        const char* what;
        bool keyBefore;
        int keyAtMs;
        std::vector<int> pictures;
    };
    const Case cases[] = {
        {"a key before the start skips both pictures", true, 0, {}},
        {"a key in the first seconds ends it before the second picture", false, 1000, {0}},
        {"a key during the second picture ends it at once", false, TITLE_FIRST_MS + 500, {0, 6}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        looks.clear();
        waited = 0;
        clearInputEvents();
        if (c.keyBefore)
            key(keyCode('A'));
        keyAtWait = c.keyAtMs;
        showTitleScreen();
        std::vector<int> pictures;
        for (const Look& l : looks)
            pictures.push_back(l.picture);
        EXPECT_EQ(pictures, c.pictures);
        EXPECT_LE(waited, c.keyAtMs + 20);
        EXPECT_EQ(pendingInputEvents(), 0) << "the key that ended it is taken";
        EXPECT_TRUE(screenBlack());
        EXPECT_FALSE(titleScreenShown());
    }
}

TEST_F(TitleSplash, RepaintWithoutPictureClearsToBlack)
{
    fillScreenRectAndPresent(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 9);
    redrawTitleScreen();
    EXPECT_TRUE(screenBlack());
}

/// A data directory of its own: a title picture smaller than the screen, no palettes.
class SmallTitlePicture : public UiHarness
{
protected:
    void SetUp() override
    {
        UiHarness::SetUp();
        dir = std::filesystem::current_path() / "small_title";
        std::filesystem::create_directories(dir / "d" / "pictures");
        std::vector<uint8_t> bits(size_t(320) * 200, 3), rgb(768, 0);
        for (int i = 0; i < 256; ++i)
            rgb[size_t(i) * 3] = uint8_t(i);
        writeBytes((dir / "d" / "pictures" / "title0.gif").string(), encodeGifImage(bits.data(), 320, 200, 320, rgb.data()));
        setBasePath(dir.c_str());
        setSleepSource(&TitleSplash_sleep);
    }
    void TearDown() override
    {
        setSleepSource(nullptr);
        setBasePath("");
        std::filesystem::remove_all(dir);
        UiHarness::TearDown();
    }
    static void TitleSplash_sleep(int ms)
    {
        if (titlePictureShown() >= 0)
            ++shownWhileWaiting;
        advance(ms / 1000.0);
    }
    static inline int shownWhileWaiting = 0;
    std::filesystem::path dir;
};

TEST_F(SmallTitlePicture, IsRefusedAndTheSplashStillEnds)
{
    shownWhileWaiting = 0;
    showTitleScreen();
    EXPECT_EQ(shownWhileWaiting, 0);
    EXPECT_NE(traced().find("is 320 x 200"), std::string::npos) << traced();
    EXPECT_NE(traced().find("\"title6.gif\" not found"), std::string::npos);
    EXPECT_FALSE(titleScreenShown());
}

} // namespace
