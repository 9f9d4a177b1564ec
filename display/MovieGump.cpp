/// @file The Smacker movie gump: opening through the file layer, start and stop with
/// everything they change around the movie, the per-frame decode with its dirty
/// rectangles, painting, and the keys and buttons that end a movie.
#include "display/MovieGump.h"

#include "core/BaseFile.h"
#include "core/ClientMain.h"
#include "core/clock.h"
#include "core/mxassert.h"
#include "core/options.h"
#include "core/trace.h"
#include "display/Renderer.h"
#include "display/Screen.h"
#include "display/palette.h"
#include "display/pointer.h"
#include "display/sound.h"
#include "platform/movie.h"

#include <cstring>
#include <new>

// Plays a movie inside a gump, from opening the file to putting the screen and sound back.
// createMovieGump opens the movie but does not start it. After start, each idle call decodes at
// most one frame into frameBuffer and marks the changed areas, and paint later copies the buffer
// to the screen. The last frame or an end key leads through finish to stop, where restore undoes
// what start changed. The playing flag keeps start and restore paired.
MovieGump* currentMovie = nullptr;

namespace
{

/// A movie's bytes through the file layer (loose files and data archives alike).
class FileMovieSource : public MovieSource
{
public:
    explicit FileMovieSource(const char* name) { file.open(name, BF_READ); }
    int64_t read(uint8_t* buffer, int64_t n) override { return file.read(buffer, n); }
    // Answers the new position, or -1 on failure, whereas the file's own seek reports success as
    // 0.
    int64_t seek(int64_t offset, int origin) override
    {
        return file.seek(offset, origin) == 0 ? file.tell() : -1;
    }
    int64_t size() override { return file.size(); }

private:
    BaseFile file;
};

/// The codes that end a movie, once the modifier and release bits are cleared.
constexpr int32_t END_KEYS[] = {27, 32, IE_LEFT_BUTTON, IE_RIGHT_BUTTON};
// Covers the top six bits, 26 to 31; the codes in END_KEYS are compared with what is left below
// them.
constexpr int32_t MODIFIER_AND_RELEASE_BITS = static_cast<int32_t>(0xFC000000u);

} // namespace

SmackerMovieGump::SmackerMovieGump()
    : MovieGump(MOVIE_GUMP_TYPE, 0, 0, GF_SHOWN | GF_MOUSE | GF_KEYS)
{
}

SmackerMovieGump::~SmackerMovieGump()
{
    // Comes before close, which frees the saved palette that restore hands to setPalette. stop is
    // not used, as it would also draw and invalidate a gump that is going away.
    if (playing)
        restore();
    close();
    if (currentMovie == this)
        currentMovie = nullptr;
}

int SmackerMovieGump::open(const char* fileName)
{
    MX_ASSERT_TEXT(smk == nullptr, "smk == NULL");
    if (!MX_ASSERT_TEXT(fileName != nullptr, "filename != NULL"))
        return 0;
    std::unique_ptr<MovieSource> source;
    try
    {
        // A file that cannot be opened throws from the constructor; source then stays null and the
        // function ends in the common failure path below.
        source = std::make_unique<FileMovieSource>(fileName);
    }
    catch (const EX_UNABLE_TO_OPEN_FILE&)
    {
        trace(19, "Movie %s cannot be played: the file is found nowhere\n", fileName);
    }
    if (source)
    {
        smk = movieOpen(std::move(source), SCREEN_WIDTH, SCREEN_HEIGHT);
        if (!smk)
            trace(19, "Movie %s cannot be played: %s\n", fileName, movieLastError());
    }
    if (!smk)
    {
        trace(39, "Failed to open Smacker file %s\n", fileName);
        return 0;
    }
    name = fileName;
    const MovieRecord& r = movieRecord(smk);
    // The trailing parentheses zero the buffer, so a paint before the first decode shows colour 0
    // and not stray memory. With nothrow a failed allocation gives null, and close then undoes the
    // opening.
    frameBuffer.reset(new (std::nothrow) uint8_t[size_t(r.width) * size_t(r.height)]());
    savedPalette.reset(new (std::nothrow) uint8_t[PALETTE_ENTRIES * 4]());
    if (!frameBuffer || !savedPalette)
    {
        close();
        return 0;
    }
    return 1;
}

// Puts nothing back, so a playing movie has to be stopped first.
void SmackerMovieGump::close()
{
    movieClose(smk);
    smk = nullptr;
    frameBuffer.reset();
    savedPalette.reset();
}

void SmackerMovieGump::start()
{
    // A second start is refused while playing; it would overwrite the saved palette with the
    // movie's and, when modal, raise the modal count twice.
    if (!MX_ASSERT_TEXT(isOpen(), "isOpen()") || playing)
        return;
    getPaletteEntries(0, PALETTE_ENTRIES, savedPalette.get());
    shutdownSound();
    muteAudio();
    // The movie's own sound plays while the program's is off, when the player has sound.
    movieSetSound(smk, soundOption != 0, soundQuality);
    if (MX_ASSERT_TEXT(frameBuffer != nullptr, "buffer != NULL"))
        movieSetBuffer(smk, frameBuffer.get(), movieRecord(smk).width);

    const MovieRecord& r = movieRecord(smk);
    // Centres the movie in the gump, relative to its corner: a 320 wide movie in a 640 wide gump
    // gets x0 = 160 and x1 = 480, one past the last column.
    movieRect.x0 = int((displayWidth - float(r.width)) * 0.5f);
    movieRect.y0 = int((displayHeight - float(r.height)) * 0.5f);
    movieRect.x1 = movieRect.x0 + r.width;
    movieRect.y1 = movieRect.y0 + r.height;
    setIdling(true);
    // restore tests modal again to undo this, so the option must not change between start and
    // stop.
    if (modal)
    {
        changeModalCount(true);
        pauseClock();
    }
    showPointer(false);
    playing = true;
}

void SmackerMovieGump::stop()
{
    if (!playing)
        return;
    const GumpRect r = screenRect();
    // Wiped and presented before restore changes the palette, so that the last frame is not seen
    // in the wrong colours.
    fillScreenRectAndPresent(r.left, r.top, r.right, r.bottom, 0);
    restore();
    setIdling(false);
    invalidate();
}

void SmackerMovieGump::restore()
{
    setPalette(0, PALETTE_ENTRIES, savedPalette.get(), 1);
    // The movie's sound goes off before the program's own sound is started again.
    if (smk)
        movieSetSound(smk, false, 0);
    if (soundOption)
        initSound(soundQuality);
    unmuteAudio();
    if (modal)
    {
        changeModalCount(false);
        resumeClock();
    }
    resetPointerShow();
    playing = false;
}

// idle and handleEvent return straight after this call and touch no member, which matters if kill
// destroys the gump.
void SmackerMovieGump::finish()
{
    stop();
    if (closeWhenDone)
        kill();
}

void SmackerMovieGump::rewind()
{
    // Sound is off during the rewind and comes back only if it was on before.
    const bool sound = movieSoundOn(smk);
    movieSetSound(smk, false, 0);
    movieRewind(smk);
    if (sound)
        movieSetSound(smk, true, soundQuality);
}

bool SmackerMovieGump::atLastFrame()
{
    if (!MX_ASSERT_TEXT(smk != nullptr, "smk != NULL"))
        return true;
    const MovieRecord& r = movieRecord(smk);
    // Frames count from 0, so a movie of 100 frames is on its last one at currentFrame 99.
    return r.frameCount == r.currentFrame + 1;
}

// Has to run before start, which works out movieRect from the display size set here.
void SmackerMovieGump::scaleToMovieSize()
{
    if (!MX_ASSERT_TEXT(smk != nullptr, "smk != NULL"))
        return;
    const MovieRecord& r = movieRecord(smk);
    width = float(r.width);
    height = float(r.height);
    displayWidth = width * scale;
    displayHeight = height * scale;
}

void SmackerMovieGump::setOption(int option, int flag)
{
    if (option == MOVIE_CLOSE_WHEN_DONE)
        closeWhenDone = flag != 0;
    else if (option == MOVIE_MODAL)
        modal = flag != 0;
    else
        trace(29, "Invalid MovieGump option %d\n", option);
}

// Reverses the three channel bytes and widens each entry to the four bytes setPalette takes. The
// result is only stored and flagged here; paint applies it.
void SmackerMovieGump::setNewPalette()
{
    const MovieRecord& r = movieRecord(smk);
    for (int i = 0; i < PALETTE_ENTRIES; ++i)
    {
        moviePalette[4 * i] = r.palette[3 * i + 2];
        moviePalette[4 * i + 1] = r.palette[3 * i + 1];
        moviePalette[4 * i + 2] = r.palette[3 * i];
        moviePalette[4 * i + 3] = 0;
    }
    trace(29, "SmackerMovieGump::setNewPalette()\n");
    paletteChanged = 1;
}

void SmackerMovieGump::idle()
{
    if (!MX_ASSERT_TEXT(smk != nullptr, "smk != NULL"))
        return;
    // Tested before the wait and the decode, so a movie already standing on its last frame ends
    // without decoding again.
    if (atLastFrame())
    {
        finish();
        return;
    }
    // The frame is not due yet; a later idle call asks again.
    if (movieWait(smk, now()) != 0)
        return;
    const MovieRecord& r = movieRecord(smk);
    if (r.newPalette)
        setNewPalette();
    movieDecode(smk);

    int sx = 0, sy = 0;
    screenPos(sx, sy);
    // Set only around this loop, which has no early exit, so the shared flag is sure to be
    // cleared. Each rectangle is shifted from movie to screen coordinates: rectX 10 with x0 160 in
    // a gump at 0 gives 170.
    noMergeDirtyRects = 1;
    while (movieNextRect(smk))
        invalidateRect(sx + movieRect.x0 + r.rectX, sy + movieRect.y0 + r.rectY, r.rectWidth,
                       r.rectHeight, DR_OPAQUE);
    noMergeDirtyRects = 0;

    if (atLastFrame())
    {
        finish();
        return;
    }
    movieNextFrame(smk);
    // The flag limits the message to one per gump, as idle may come by here many times.
    if (r.damaged && !damageTraced)
    {
        damageTraced = true;
        trace(19, "Movie %s ends after frame %d: %s\n", name, r.currentFrame, movieLastError());
    }
}

void SmackerMovieGump::paint()
{
    if (!MX_ASSERT_TEXT(smk != nullptr, "smk != NULL"))
        return;
    const GumpRect g = screenRect();
    const int left = g.left + movieRect.x0, top = g.top + movieRect.y0;
    const int right = g.left + movieRect.x1, bottom = g.top + movieRect.y1;
    // The black fill is needed only when the clip reaches beyond the movie; the picture is then
    // drawn over it.
    if (clipRect.left < left || clipRect.top < top || clipRect.right > right ||
        clipRect.bottom > bottom)
        fillRect(clipRect.left, clipRect.top, clipRect.right, clipRect.bottom, colorBlack);
    // Applied just before the blit, so that the new colours arrive together with the pixels made
    // for them.
    if (paletteChanged)
    {
        setPalette(0, PALETTE_ENTRIES, moviePalette, 1);
        paletteChanged = 0;
    }
    if (!frameBuffer)
        return;
    const MovieRecord& r = movieRecord(smk);
    // Must agree with the centring in start, because idle marks dirty areas by movieRect; a
    // mismatch would repaint beside the picture.
    const int x = g.left + ((g.right - r.width - g.left) >> 1);
    const int y = g.top + ((g.bottom - r.height - g.top) >> 1);
    screenBltFromBuffer(x, y, frameBuffer.get(), r.width, 0, 0, r.width, r.height);
}

int SmackerMovieGump::handleEvent(const InputEvent& event, int, int)
{
    // Rejected before the masking, so a command whose lower bits equal an end key cannot end the
    // movie.
    if (event.code & COMMAND_BIT)
        return 0;
    const int32_t code = event.code & ~MODIFIER_AND_RELEASE_BITS;
    for (int32_t key : END_KEYS)
        if (code == key)
        {
            finish();
            return 1;
        }
    return 0;
}

MovieGump* createMovieGump(const char* fileName)
{
    auto* gump = new SmackerMovieGump();
    // Without a name the gump comes back unopened, and the caller has to call open before start.
    if (!fileName)
        return gump;
    if (!gump->open(fileName))
    {
        gump->kill();
        return nullptr;
    }
    return gump;
}
