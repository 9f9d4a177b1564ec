/// @file Movies decoded frame by frame: 8-bit frames with their palettes written into a
/// buffer of the caller's, the rectangles each frame changed, frame timing against a
/// clock the caller keeps, and the movie's sound played through the program's mixer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

/// Where a movie's bytes come from (the caller's file layer).
class MovieSource
{
public:
    virtual ~MovieSource() = default;
    /// Reads up to n bytes at the position; answers the count, 0 at the end, -1 on failure.
    virtual int64_t read(uint8_t* buffer, int64_t n) = 0;
    /// origin 0 start, 1 current, 2 end; answers the new position, or -1.
    virtual int64_t seek(int64_t offset, int origin) = 0;
    /// Bytes in all, or -1 when unknown.
    virtual int64_t size() = 0;
};

/// What the caller reads of an open movie; the calls below change it.
struct MovieRecord
{
    int width = 0;
    int height = 0;
    int frameCount = 0;
    /// The frame that movieDecode writes next brings a palette other than the one shown.
    int newPalette = 0;
    /// Red, green, blue of the palette of that frame.
    uint8_t palette[256 * 3] = {};
    /// The frame movieDecode writes next, from 0.
    int currentFrame = 0;
    /// The rectangle the last movieNextRect gave.
    int rectX = 0, rectY = 0, rectWidth = 0, rectHeight = 0;
    /// A frame could not be read: frameCount was cut so that the movie ends before it.
    int damaged = 0;
};

struct Movie;

/// Once at start-up: the decoder libraries keep their messages to themselves.
void movieSystemInit();
/// Opens a movie and reads its first frame ahead. Null (movieLastError says why) when
/// the data is no movie with an 8-bit palette video stream and a known length, when its
/// first frame cannot be decoded, or when it is wider than maxWidth or higher than
/// maxHeight.
Movie* movieOpen(std::unique_ptr<MovieSource> source, int maxWidth, int maxHeight);
/// Stops its sound and frees everything (null is ignored).
void movieClose(Movie* movie);
const MovieRecord& movieRecord(const Movie* movie);
/// Later decodes write whole frames into buffer, rows pitch bytes apart (pitch at least
/// the width); null stops the writing.
void movieSetBuffer(Movie* movie, uint8_t* buffer, int pitch);
/// The movie's sound on or off. On opens the audio device in the format of quality (as
/// audioOpen takes it) unless it is open already, and closes it again when sound goes
/// off; the sound of each frame plays from its decode on.
void movieSetSound(Movie* movie, bool on, int quality);
bool movieSoundOn(const Movie* movie);
/// Back to frame 0, which then is due at once.
void movieRewind(Movie* movie);
/// 0 when the current frame is due at nowSeconds, else 1. The first call after opening
/// or rewinding finds it due; a movie that fell behind by more than a quarter second
/// goes on from the present instead of hurrying.
int movieWait(Movie* movie, double nowSeconds);
/// Writes the current frame into the buffer, queues its sound and starts the walk over
/// the rectangles it changed (the whole movie for the first frame or a new palette).
void movieDecode(Movie* movie);
/// The next changed rectangle of the last decode into the record; false after the last.
bool movieNextRect(Movie* movie);
/// Moves on to the next frame and reads it ahead; at the last frame nothing happens.
void movieNextFrame(Movie* movie);
/// Why the last open failed or a frame could not be read.
std::string movieLastError();
