/// @file The movie gump: a gump that plays a full-screen movie frame by frame into a
/// buffer of its own, takes the movie's palette over the screen's, marks the changed
/// parts of each frame dirty and blits the buffer when the renderer paints it.
#pragma once

#include "ui/Gump.h"

#include <cstdint>
#include <memory>
#include <string>

struct Movie;

/// The gump class of movie gumps.
inline constexpr int MOVIE_GUMP_TYPE = 42;
/// The depth of the movie that playMovie shows: in front of every dialog.
inline constexpr int MOVIE_GUMP_DEPTH = -99;
/// setOption: kill the gump when the movie stops; block the game while it plays.
inline constexpr int MOVIE_CLOSE_WHEN_DONE = 1;
inline constexpr int MOVIE_MODAL = 2;

/// The operations every movie gump offers.
class MovieGump : public Gump
{
public:
    using Gump::close;
    using Gump::Gump;

    /// Opens the movie and makes its buffers; 0 when it cannot be played.
    virtual int open(const char* fileName) = 0;
    /// Closes the movie and frees the buffers.
    virtual void close() = 0;
    virtual bool isOpen() = 0;
    /// Begins playing: the screen's palette kept, the program's sound off, the pointer
    /// hidden and, when modal, the game blocked and its clock paused.
    virtual void start() = 0;
    /// Ends playing and puts back what start changed (nothing when not playing).
    virtual void stop() = 0;
    virtual void rewind() = 0;
    virtual bool atLastFrame() = 0;
    /// The gump takes the movie's size.
    virtual void scaleToMovieSize() = 0;
    virtual void setOption(int option, int flag) = 0;
};

class SmackerMovieGump : public MovieGump
{
public:
    SmackerMovieGump();
    /// Closes the movie; a movie destroyed while playing first puts back what start
    /// changed, so that no palette, silence, hidden pointer or paused game outlives it.
    ~SmackerMovieGump() override;

    void paint() override;
    /// Escape, space and the left or right button end the movie (also their releases
    /// and with modifiers); command events never do.
    int handleEvent(const InputEvent& event, int px, int py) override;
    void idle() override;

    int open(const char* fileName) override;
    void close() override;
    bool isOpen() override { return smk != nullptr; }
    void start() override;
    void stop() override;
    void rewind() override;
    bool atLastFrame() override;
    void scaleToMovieSize() override;
    void setOption(int option, int flag) override;

    /// Whether start ran and stop did not yet.
    bool isPlaying() const { return playing; }

    Movie* smk = nullptr;
    int closeWhenDone = 0;
    int modal = 0;
    int paletteChanged = 0;
    std::unique_ptr<uint8_t[]> frameBuffer;
    std::unique_ptr<uint8_t[]> savedPalette; ///< 256 blue, green, red, spare entries
    uint8_t moviePalette[256 * 4] = {};
    struct
    {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    } movieRect;

private:
    void setNewPalette();
    /// stop, then the kill when the gump closes when done.
    void finish();
    /// What stop puts back but the picture: palette, sound, game, clock and pointer.
    void restore();

    bool playing = false;
    bool damageTraced = false;
    std::string name;
};

/// The movie started by playMovie, or null.
extern MovieGump* currentMovie;

/// A movie gump with the movie open (null name: not opened); null when it cannot be
/// opened (the gump is killed).
MovieGump* createMovieGump(const char* fileName);
