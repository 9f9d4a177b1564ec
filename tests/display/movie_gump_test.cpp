/// @file The movie gump over the real screen buffer: a written movie shown frame by
/// frame in its palette, centred on black, with the program's sound, pointer, clock and
/// game held while it plays and given back after it; the keys that end it; files it
/// skips; and a movie destroyed while it plays.
#include "display/MovieGump.h"
#include "display/movie.h"

#include "core/ClientMain.h"
#include "display/palette.h"
#include "display/sound.h"
#include "platform/audio.h"
#include "tests/support/movie_files.h"
#include "tests/ui/ui_harness.h"

#include <filesystem>

using namespace movietest;
using namespace uitest;

namespace
{

// Half of the space left over goes on each side. The pixel checks rely on these two values to find
// the movie on the screen.
constexpr int MOVIE_LEFT = (SCREEN_WIDTH - WIDTH) / 2;
constexpr int MOVIE_TOP = (SCREEN_HEIGHT - HEIGHT) / 2;
constexpr double FRAME_SECONDS = FRAME_MS / 1000.0;

// Four bytes an entry, in the order blue, green, red and a fourth byte that is not a colour.
std::vector<uint8_t> currentPalette()
{
    std::vector<uint8_t> entries(PALETTE_ENTRIES * 4);
    getPaletteEntries(0, PALETTE_ENTRIES, entries.data());
    return entries;
}

// Every test starts with a known game palette and a freshly written movie file. Tests that need
// sound switch it on themselves, and TearDown switches it off for all of them.
class MovieGumpTest : public UiHarness
{
protected:
    void SetUp() override
    {
        UiHarness::SetUp();
        // A grey ramp as the game's palette, to see it come back.
        std::vector<uint8_t> grey(PALETTE_ENTRIES * 4);
        for (int i = 0; i < PALETTE_ENTRIES; ++i)
            grey[size_t(4 * i)] = grey[size_t(4 * i + 1)] = grey[size_t(4 * i + 2)] = uint8_t(i);
        setPalette(0, PALETTE_ENTRIES, grey.data(), 1);
        computeNamedColors();
        // The palette is read back instead of keeping the grey array, so that expectGivenBack
        // compares two results of the same function.
        gamePalette = currentPalette();
        directory = std::filesystem::current_path().string();
        moviePath = file("movie.smk", movieBytes(movie()));
    }
    void TearDown() override
    {
        shutdownSound();
        audioSetOffline(false);
        soundOption = 0;
        UiHarness::TearDown();
        // These checks run after the harness has been taken down, so they also cover a movie that
        // was still playing when a test stopped early.
        EXPECT_EQ(currentMovie, nullptr);
        EXPECT_EQ(modalCount, 0);
        EXPECT_FALSE(isPaused());
    }

    std::string file(const std::string& leaf, const std::vector<uint8_t>& bytes)
    {
        const std::string path = directory + "/" + leaf;
        writeBytes(path, bytes);
        return path;
    }

    /// Sound on the offline mixer, as the player's option asks.
    static void soundOnOffline()
    {
        // Both settings are made before initSound, the call that depends on them. A failed ASSERT
        // here leaves only this helper; the calling test carries on.
        audioSetOffline(true);
        soundOption = 1;
        ASSERT_TRUE(initSound(3));
    }

    /// The movie's part of the screen.
    static std::vector<uint8_t> moviePixels()
    {
        // The pixels are gathered row by row from the top left, the order needed to compare them
        // directly with framePixels.
        std::vector<uint8_t> out;
        for (int y = 0; y < HEIGHT; ++y)
            for (int x = 0; x < WIDTH; ++x)
                out.push_back(pixel(MOVIE_LEFT + x, MOVIE_TOP + y));
        return out;
    }

    /// Frames until the movie is gone (at most limit); answers how many ran.
    static int runOut(int limit)
    {
        // A result equal to limit means that the movie may still be playing, so a test for a hang
        // has to ask for less than the limit. With no movie playing, the answer is 0 at once.
        int n = 0;
        while (isMoviePlaying() && n < limit)
        {
            frame(FRAME_SECONDS);
            ++n;
        }
        return n;
    }

    /// What a movie changes while it plays is given back.
    void expectGivenBack(bool soundWasOn)
    {
        // Each value is compared with its state before the movie. Sound is the exception that
        // varies: the caller says whether it was on, because a movie must not switch on sound that
        // was off.
        EXPECT_FALSE(isMoviePlaying());
        EXPECT_EQ(modalCount, 0);
        EXPECT_FALSE(isPaused());
        EXPECT_EQ(pointerHideCount(), 0);
        EXPECT_EQ(currentPalette(), gamePalette);
        EXPECT_EQ(isSoundOn(), soundWasOn);
        EXPECT_EQ(fullScreenGump, nullptr);
        EXPECT_EQ(topDialog(), nullptr);
    }

    std::string directory, moviePath;
    std::vector<uint8_t> gamePalette;
};

TEST_F(MovieGumpTest, ShowsEachFrameCentredOnBlackInTheMoviePaletteThenGivesTheScreenBack)
{
    ASSERT_EQ(playMovie(moviePath.c_str()), 1);
    ASSERT_NE(currentMovie, nullptr);
    EXPECT_EQ(currentMovie->gumpType, MOVIE_GUMP_TYPE);
    EXPECT_EQ(fullScreenGump, currentMovie);
    EXPECT_EQ(topDialog(), currentMovie);
    EXPECT_EQ(modalCount, 1);
    EXPECT_TRUE(isPaused());
    EXPECT_GT(pointerHideCount(), 0);
    // Drawing and presenting once clears the areas marked by opening the gump. Otherwise they
    // would show up in the first frame's check of dirty rectangles.
    renderFrame(); // what placing the gump marked
    rendererPresent();

    // The last frame is decoded, but the movie stops in the same step: it is not shown.
    for (int f = 0; f + 1 < FRAMES; ++f)
    {
        SCOPED_TRACE(f);
        // The clock and the gumps are stepped separately here, not through frame(), so the dirty
        // list can be examined before renderFrame uses it.
        advance(FRAME_SECONDS);
        idleGumps();
        for (int i = 0; i < theRenderer->dirtyCount; ++i)
        {
            // A new movie frame may mark only the movie's own area, and as opaque; the black
            // surround is not marked again for each frame.
            const DirtyRect& d = theRenderer->dirty[i];
            EXPECT_TRUE(d.flags & DR_OPAQUE);
            EXPECT_GE(d.left, MOVIE_LEFT);
            EXPECT_GE(d.top, MOVIE_TOP);
            EXPECT_LE(d.right, MOVIE_LEFT + WIDTH);
            EXPECT_LE(d.bottom, MOVIE_TOP + HEIGHT);
        }
        // This has to follow the dirty list check, since it marks the whole screen. Once is
        // enough, as later frames leave the black alone.
        if (f == 0) invalidateAll(); // the black around the movie is painted by the movie too
        renderFrame();
        rendererPresent();
        ASSERT_EQ(moviePixels(), framePixels(f));
        EXPECT_EQ(pixel(5, 5), colorBlack);
        EXPECT_EQ(pixel(MOVIE_LEFT - 1, MOVIE_TOP), colorBlack);

        const std::vector<uint8_t> shown = currentPalette();
        const smk::Palette expected = shownPalette(f);
        // Entry 0 stays black and 255 white, whatever a palette asks.
        for (int i = 1; i < 255; ++i)
        {
            // The screen palette has four bytes an entry with blue first, the movie's three with
            // red first. For entry 2, red is byte 10 in shown and byte 6 in expected.
            EXPECT_EQ(shown[size_t(4 * i + 2)], expected[size_t(3 * i)]) << i;
            EXPECT_EQ(shown[size_t(4 * i + 1)], expected[size_t(3 * i + 1)]) << i;
            EXPECT_EQ(shown[size_t(4 * i)], expected[size_t(3 * i + 2)]) << i;
        }
    }
    EXPECT_EQ(runOut(3), 2) << "one step ends the movie, the next frees it";
    expectGivenBack(false);
}

TEST_F(MovieGumpTest, TheProgramsSoundIsOffWhileTheMoviesOwnPlays)
{
    soundOnOffline();
    const int volume = getSoundVolume();
    ASSERT_EQ(playMovie(moviePath.c_str()), 1);
    // The two checks differ on purpose: the program's own sound reports off, while the mixer stays
    // open to carry the movie's.
    EXPECT_FALSE(isSoundOn());
    EXPECT_TRUE(audioIsOpen()) << "the movie plays through the mixer";
    double level = 0;
    for (int f = 0; f + 1 < FRAMES; ++f)
    {
        frame(FRAME_SECONDS);
        std::vector<int16_t> block(size_t(SOUND_PER_FRAME) * 2);
        // The length is passed in bytes, two for each int16_t in the block, and the block has two
        // values for every sample of the frame.
        audioRenderOffline(block.data(), int(block.size() * 2));
        for (int16_t v : block)
            level += std::abs(v);
    }
    // This is the mean absolute value over everything rendered. Silence would give 0, so the bound
    // shows that the movie's sound reached the mixer.
    EXPECT_GT(level / ((FRAMES - 1) * SOUND_PER_FRAME * 2), 1000.0) << "the movie's sound is heard";
    runOut(3);
    expectGivenBack(true);
    EXPECT_EQ(getSoundVolume(), volume) << "unmuted";
}

TEST_F(MovieGumpTest, EscapeSpaceAndTheLeftAndRightButtonsEndIt)
{
    struct Case
    {
        const char* what;
        int32_t code;
        bool ends;
    };
    // Shift, ctrl, alt and release bits do not stop a code from ending the movie. The command bit
    // does, even with 27 or a button beneath it, and so does the key code form of escape as
    // opposed to the character 27.
    const Case cases[] = {
        {"escape", 27, true},
        {"space", 32, true},
        {"left press", IE_LEFT_BUTTON, true},
        {"right press", IE_RIGHT_BUTTON, true},
        {"left release", IE_LEFT_BUTTON | IE_RELEASE, true},
        {"shift escape", 27 | IE_SHIFT, true},
        {"ctrl alt space", 32 | IE_CTRL | IE_ALT, true},
        {"middle button", IE_MIDDLE_BUTTON, false},
        {"a letter", 'a', false},
        {"the escape key code", keyCode(27), false},
        {"a command", COMMAND_BIT | 27, false},
        {"a command with a button", COMMAND_BIT | IE_LEFT_BUTTON, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(playMovie(moviePath.c_str()), 1);
        // The pointer is kept only to compare with the gump that took the event.
        Gump* movie = currentMovie;
        frame(FRAME_SECONDS);
        Gump* taker = deliver(c.code, 100, 100);
        EXPECT_EQ(taker == movie, c.ends);
        frame(FRAME_SECONDS);
        EXPECT_EQ(isMoviePlaying(), !c.ends);
        // Cases that do not end the movie play it out here, so the next one can start. For a movie
        // already ended this returns at once.
        runOut(2 * FRAMES);
        expectGivenBack(false);
    }
}

TEST_F(MovieGumpTest, KeysFromTheWindowReachTheMovie)
{
    ASSERT_EQ(playMovie(moviePath.c_str()), 1);
    frame(FRAME_SECONDS);
    press(320, 240);
    frame(FRAME_SECONDS);
    frame(FRAME_SECONDS);
    expectGivenBack(false);
}

TEST_F(MovieGumpTest, FilesThatCannotBePlayedAreSkippedWithATraceLine)
{
    const std::vector<uint8_t> good = movieBytes(movie());
    std::vector<uint8_t> half = good;
    // Three fifths of the file is enough for playMovie to start, so the missing data is met only
    // during play. This is the one case that starts.
    half.resize(good.size() * 3 / 5);
    struct Case
    {
        const char* what;
        std::string path;
        bool starts;
        const char* traced;
    };
    const Case cases[] = {
        {"missing", directory + "/none.smk", false, "found nowhere"},
        {"no movie", file("text.smk", std::vector<uint8_t>(3000, 'x')), false, "cannot be played"},
        {"larger than the screen", file("big.smk", movieBytes(movie(2, 644, 48, false))), false,
         "644 x 48"},
        {"cut short", file("half.smk", half), true, "ends after frame"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const int started = playMovie(c.path.c_str());
        EXPECT_EQ(started, c.starts ? 1 : 0);
        // The comparison is strict because runOut answers the limit itself when the movie is still
        // there.
        EXPECT_LT(runOut(2 * FRAMES), 2 * FRAMES) << "never a hang";
        expectGivenBack(false);
        EXPECT_NE(traced().find(c.traced), std::string::npos) << traced();
    }
}

TEST_F(MovieGumpTest, AMovieDestroyedWhilePlayingGivesBackWhatItTook)
{
    soundOnOffline();
    // Three ways out that bypass the movie's own ending. The last one sets the gump table up
    // again, because the loop and the harness go on using it.
    const std::function<void()> ends[] = {
        [] { killGumpsExceptType(); }, // leaving a mode
        [] { currentMovie->kill(); },
        [] { shutdownGumps(); initGumps(); }, // the end of the program's gump table
    };
    for (const auto& end : ends)
    {
        ASSERT_EQ(playMovie(moviePath.c_str()), 1);
        frame(FRAME_SECONDS);
        frame(FRAME_SECONDS);
        end();
        // The state is checked only after the flush, when gumps waiting on the kill list have been
        // dealt with.
        flushGumpKillList();
        expectGivenBack(true);
    }
}

TEST_F(MovieGumpTest, ASecondMovieWaitsForTheFirst)
{
    ASSERT_EQ(playMovie(moviePath.c_str()), 1);
    MovieGump* first = currentMovie;
    // The refused call must leave no mark: the first movie stays current and the modal count stays
    // at 1, so a single ending is enough to give everything back.
    EXPECT_EQ(playMovie(moviePath.c_str()), 0);
    EXPECT_EQ(currentMovie, first);
    EXPECT_EQ(modalCount, 1);
    runOut(2 * FRAMES);
    EXPECT_EQ(playMovie(moviePath.c_str()), 1) << "once it is gone another may play";
    runOut(2 * FRAMES);
    expectGivenBack(false);
}

TEST_F(MovieGumpTest, AnUnopenedGumpOrAFailedOneLeavesNothingBehind)
{
    const int gumpsBefore = Gump::numGumps;
    // A null path gives a gump with no movie open, while a path that cannot be opened gives no
    // gump at all, as checked further down.
    MovieGump* blank = createMovieGump(nullptr);
    ASSERT_NE(blank, nullptr);
    EXPECT_FALSE(blank->isOpen());
    EXPECT_EQ(blank->open((directory + "/none.smk").c_str()), 0);
    blank->setOption(7, 1);
    EXPECT_NE(traced().find("Invalid MovieGump option 7"), std::string::npos);
    // A failed open does not spoil the gump: the same one opens a good file afterwards.
    ASSERT_EQ(blank->open(moviePath.c_str()), 1);
    blank->scaleToMovieSize();
    EXPECT_EQ(blank->width, float(WIDTH));
    EXPECT_EQ(blank->height, float(HEIGHT));
    blank->kill();
    EXPECT_EQ(createMovieGump((directory + "/none.smk").c_str()), nullptr);
    // Killed gumps leave the count only once the list is flushed, so this must come before the
    // comparison. It covers both the killed gump and the creation that failed.
    flushGumpKillList();
    EXPECT_EQ(Gump::numGumps, gumpsBefore);
}

} // namespace
