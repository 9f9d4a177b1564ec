/// @file Movies through libavformat and libavcodec: the caller's source as the custom
/// input, one frame read ahead (so that its palette is known before it is shown), the
/// frame written into the caller's buffer with the bands of rows it changed, frame
/// times from the stream's time stamps, and the sound of each frame passed on.
#include "platform/movie.h"

#include "platform/ffmpeg_movie_sound.h"

// Plays a palette movie one frame at a time from a MovieSource. movieOpen() opens the streams and
// reads the first frame ahead; after that the caller repeats movieWait() until it returns 0,
// movieDecode() to put the frame into its buffer, movieNextRect() until it returns false, and
// movieNextFrame() to read the next one ahead. Movie holds the state between these calls, and its
// record is what the caller sees. A failed read after opening shortens the movie and marks it
// damaged, so the caller's loop still ends.
extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{

// One text for all movies; a later success does not clear it.
std::string lastError;

constexpr int IO_BUFFER_SIZE = 32768;
/// Rows of a band: a decode yields at most one changed rectangle per band.
constexpr int BAND_ROWS = 32;
/// Seconds a movie may fall behind before its clock moves on.
constexpr double LATE_LIMIT = 0.25;
/// Decoded sound kept for one frame at most: a file that brings more is damaged.
constexpr size_t MAX_SOUND_FRAMES = 512;

std::string avText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

int readSource(void* opaque, uint8_t* buffer, int size)
{
    const int64_t got = static_cast<MovieSource*>(opaque)->read(buffer, size);
    if (got < 0)
        return AVERROR(EIO);
    // libavformat expects the end of input as AVERROR_EOF, not as a count of 0.
    return got == 0 ? AVERROR_EOF : int(got);
}

int64_t seekSource(void* opaque, int64_t offset, int whence)
{
    auto* source = static_cast<MovieSource*>(opaque);
    // With AVSEEK_SIZE the library asks for the length and expects no move. AVSEEK_FORCE is only a
    // hint, stripped so that the source sees a plain whence.
    if (whence & AVSEEK_SIZE)
        return source->size();
    const int64_t at = source->seek(offset, whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(EIO) : at;
}

struct Rect
{
    int x, y, w, h;
};

} // namespace

// State of one open movie. closeStreams() frees the library objects and openStreams() makes them
// anew on a rewind, while the source, the record, the caller's buffer and the shown palette carry
// over.
struct Movie
{
    MovieRecord record;
    std::unique_ptr<MovieSource> source;
    int maxWidth = 0, maxHeight = 0;

    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    int videoStream = -1;
    int audioStream = -1;
    AVPacket* packet = nullptr;
    AVFrame* ahead = nullptr; ///< the frame read ahead
    AVFrame* scratch = nullptr;
    bool aheadValid = false;
    bool draining = false;            ///< the end of the file was met: the decoder is flushed
    std::vector<AVFrame*> aheadSound; ///< sound read with the frame ahead
    double aheadTime = 0;             ///< seconds of that frame after the first
    int64_t firstStamp = AV_NOPTS_VALUE;
    double framePeriod = 0.1;

    bool clockStarted = false;
    double clockBase = 0; ///< the clock's reading when the first frame was due

    // Belongs to the caller and must stay valid while set; null means frames are announced but not
    // copied.
    uint8_t* buffer = nullptr;
    int pitch = 0;
    // The palette of the last frame movieDecode() handled, against which the frame ahead is
    // compared.
    uint8_t shown[256 * 3] = {};
    bool anyShown = false;
    std::vector<Rect> rects;
    size_t nextRect = 0;

    MovieSoundOut sound;
};

namespace
{

void dropSound(Movie& m)
{
    for (AVFrame*& f : m.aheadSound)
        av_frame_free(&f);
    m.aheadSound.clear();
}

// Works on a half-opened movie too, since the library's free functions accept null and clear the
// pointers they are given.
void closeStreams(Movie& m)
{
    dropSound(m);
    av_frame_free(&m.ahead);
    av_frame_free(&m.scratch);
    av_packet_free(&m.packet);
    avcodec_free_context(&m.video);
    avcodec_free_context(&m.audio);
    avformat_close_input(&m.format);
    // A custom input is not freed by avformat_close_input(). Its buffer is taken from the context
    // because the library may have replaced the one first allocated, and it must go before the
    // context that points to it.
    if (m.io)
    {
        av_freep(&m.io->buffer);
        avio_context_free(&m.io);
    }
    m.aheadValid = m.draining = false;
    m.firstStamp = AV_NOPTS_VALUE;
    m.videoStream = m.audioStream = -1;
}

bool fail(const std::string& why)
{
    lastError = why;
    return false;
}

AVCodecContext* openDecoder(const AVStream* stream)
{
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        return nullptr;
    AVCodecContext* context = avcodec_alloc_context3(codec);
    // avcodec_free_context() also sets the pointer to null, so every failure here is returned as
    // null.
    if (!context || avcodec_parameters_to_context(context, stream->codecpar) < 0 ||
        avcodec_open2(context, codec, nullptr) < 0)
        avcodec_free_context(&context);
    return context;
}

/// The frame count the container states: its own count, else its duration in frames.
int statedFrameCount(const AVStream* stream)
{
    if (stream->nb_frames > 0 && stream->nb_frames < INT32_MAX)
        return int(stream->nb_frames);
    const AVRational rate =
        stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
    if (stream->duration <= 0 || stream->duration == AV_NOPTS_VALUE || rate.num <= 0 ||
        rate.den <= 0)
        return 0;
    // For example, a duration of 5000 in units of 1/1000 second at 10 frames per second gives 50
    // frames.
    const int64_t frames = av_rescale_q(stream->duration, stream->time_base, av_inv_q(rate));
    return frames > 0 && frames < INT32_MAX ? int(frames) : 0;
}

bool openStreams(Movie& m)
{
    // A rewind passes the same source in again, so it may stand anywhere.
    if (m.source->seek(0, 0) < 0)
        return fail("the file cannot be read from its start");
    auto* ioBuffer = static_cast<uint8_t*>(av_malloc(IO_BUFFER_SIZE));
    m.io = ioBuffer ? avio_alloc_context(ioBuffer, IO_BUFFER_SIZE, 0, m.source.get(), readSource,
                                         nullptr, seekSource)
                    : nullptr;
    if (!m.io)
    {
        // Until the context exists the buffer is still owned here; afterwards closeStreams() frees
        // it through the context.
        av_free(ioBuffer);
        return fail("out of memory");
    }
    m.format = avformat_alloc_context();
    if (!m.format)
        return fail("out of memory");
    m.format->pb = m.io;
    // On failure the library frees the format context and nulls the pointer, so the later
    // closeStreams() does not free it twice.
    int r = avformat_open_input(&m.format, nullptr, nullptr, nullptr);
    if (r < 0)
        return fail("not a movie: " + avText(r));
    if ((r = avformat_find_stream_info(m.format, nullptr)) < 0)
        return fail("no streams: " + avText(r));
    m.videoStream = av_find_best_stream(m.format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (m.videoStream < 0)
        return fail("no picture stream");
    const AVStream* video = m.format->streams[m.videoStream];
    const AVCodecParameters* p = video->codecpar;
    // The size comes from the file: checked before anything is made for it.
    if (p->width <= 0 || p->height <= 0 || p->width > m.maxWidth || p->height > m.maxHeight)
    {
        char text[96];
        std::snprintf(text, sizeof text, "its pictures are %d x %d, more than %d x %d", p->width,
                      p->height, m.maxWidth, m.maxHeight);
        return fail(text);
    }
    m.record.width = p->width;
    m.record.height = p->height;
    m.record.frameCount = statedFrameCount(video);
    if (m.record.frameCount <= 0)
        return fail("its length is unknown");
    // Used only for frames without a time stamp; a stream that states no rate is taken as 10
    // frames per second.
    m.framePeriod = 1.0 / (video->r_frame_rate.num > 0 && video->r_frame_rate.den > 0
                               ? av_q2d(video->r_frame_rate)
                               : 10.0);
    m.video = openDecoder(video);
    if (!m.video)
        return fail(std::string("no decoder for ") + avcodec_get_name(p->codec_id));
    // Sound is optional: a movie whose sound cannot be decoded plays silently.
    m.audioStream =
        av_find_best_stream(m.format, AVMEDIA_TYPE_AUDIO, -1, m.videoStream, nullptr, 0);
    // Resetting the index keeps readAhead() from sending packets to a sound decoder that does not
    // exist.
    if (m.audioStream >= 0 && !(m.audio = openDecoder(m.format->streams[m.audioStream])))
        m.audioStream = -1;
    m.packet = av_packet_alloc();
    m.ahead = av_frame_alloc();
    m.scratch = av_frame_alloc();
    if (!m.packet || !m.ahead || !m.scratch)
        return fail("out of memory");
    return true;
}

void readSound(Movie& m)
{
    // A bad sound packet is skipped without an error, so damaged sound does not stop the picture.
    if (avcodec_send_packet(m.audio, m.packet) < 0)
        return;
    while (avcodec_receive_frame(m.audio, m.scratch) == 0)
    {
        if (m.aheadSound.size() < MAX_SOUND_FRAMES)
            m.aheadSound.push_back(av_frame_clone(m.scratch));
        av_frame_unref(m.scratch);
    }
}

/// Reads packets until the decoder gives the next picture; false at the end of the
/// file or on a failure (lastError says which).
bool readAhead(Movie& m)
{
    m.aheadValid = false;
    dropSound(m);
    av_frame_unref(m.ahead);
    for (;;)
    {
        // The decoder is asked before the file is read, as it may still hold a picture from
        // earlier packets; AVERROR(EAGAIN) means it needs more input.
        int r = avcodec_receive_frame(m.video, m.ahead);
        if (r == 0)
            break;
        if (r != AVERROR(EAGAIN))
            return fail(r == AVERROR_EOF ? "the file ends early"
                                         : "a picture cannot be decoded: " + avText(r));
        r = av_read_frame(m.format, m.packet);
        if (r < 0)
        {
            if (m.draining)
                return fail("the file ends early");
            if (r != AVERROR_EOF)
                lastError = "the file cannot be read: " + avText(r);
            m.draining = true;
            // A null packet tells the decoder that no more input comes, so it gives out the
            // pictures it still holds and then reports AVERROR_EOF.
            avcodec_send_packet(m.video, nullptr);
            continue;
        }
        if (m.packet->stream_index == m.videoStream)
            r = avcodec_send_packet(m.video, m.packet);
        else if (m.packet->stream_index == m.audioStream)
            readSound(m);
        // Released before r is tested, so the failing path does not leak the packet.
        av_packet_unref(m.packet);
        if (r < 0 && r != AVERROR(EAGAIN))
            return fail("a picture cannot be decoded: " + avText(r));
    }
    const AVFrame& f = *m.ahead;
    // writeFrame() copies width bytes per row for height rows without checking again, and the
    // palette is read from data[1], so both depend on this test.
    if (f.format != AV_PIX_FMT_PAL8 || f.width != m.record.width || f.height != m.record.height ||
        !f.data[1])
        return fail("a picture is not 8-bit with a palette, or not of the movie's size");

    const AVRational base = m.format->streams[m.videoStream]->time_base;
    const int64_t stamp = f.best_effort_timestamp;
    if (stamp != AV_NOPTS_VALUE && m.firstStamp == AV_NOPTS_VALUE)
        m.firstStamp = stamp;
    // Times count from the first stamp: with a base of 1/1000, stamps 40 and 140 give 0 and 0.1
    // seconds. A frame without a stamp follows the previous one by framePeriod.
    m.aheadTime = stamp != AV_NOPTS_VALUE ? double(stamp - m.firstStamp) * av_q2d(base)
                                          : m.aheadTime + m.framePeriod;

    const auto* colours = reinterpret_cast<const uint32_t*>(f.data[1]);
    for (int i = 0; i < 256; ++i)
    {
        // Each PAL8 palette entry is a 32-bit value with red in bits 16 to 23, green in 8 to 15
        // and blue in 0 to 7.
        m.record.palette[3 * i] = uint8_t(colours[i] >> 16);
        m.record.palette[3 * i + 1] = uint8_t(colours[i] >> 8);
        m.record.palette[3 * i + 2] = uint8_t(colours[i]);
    }
    // The comparison is with the last palette decoded, not the last one read, so a change on a
    // frame that was passed over is still reported.
    m.record.newPalette =
        !m.anyShown || std::memcmp(m.record.palette, m.shown, sizeof m.shown) != 0;
    m.aheadValid = true;
    return true;
}

/// Copies the frame ahead into the buffer and notes each band's changed columns.
void writeFrame(Movie& m, bool wholeMovie)
{
    const int w = m.record.width, h = m.record.height;
    m.rects.clear();
    m.nextRect = 0;
    // Without a buffer there is nothing to compare with, so the whole picture counts as changed.
    if (wholeMovie || !m.buffer)
        m.rects.push_back(Rect{0, 0, w, h});
    if (!m.buffer)
        return;
    for (int top = 0; top < h; top += BAND_ROWS)
    {
        const int bottom = std::min(h, top + BAND_ROWS);
        int left = w, right = 0;
        for (int y = top; y < bottom; ++y)
        {
            const uint8_t* from = m.ahead->data[0] + ptrdiff_t(y) * m.ahead->linesize[0];
            uint8_t* to = m.buffer + ptrdiff_t(y) * m.pitch;
            int x0 = 0;
            while (x0 < w && from[x0] == to[x0])
                ++x0;
            if (x0 == w)
                continue;
            int x1 = w;
            // Needs no lower bound: the pixel at x0 is known to differ and stops the loop.
            while (from[x1 - 1] == to[x1 - 1])
                --x1;
            // The rectangle spans all changes in the band: columns 10 to 14 in one row and column
            // 40 in another give left 10, right 41 and a width of 31.
            left = std::min(left, x0);
            right = std::max(right, x1);
            std::memcpy(to + x0, from + x0, size_t(x1 - x0));
        }
        if (!wholeMovie && left < right)
            m.rects.push_back(Rect{left, top, right - left, bottom - top});
    }
}

} // namespace

void movieSystemInit()
{
    av_log_set_level(AV_LOG_QUIET);
}

Movie* movieOpen(std::unique_ptr<MovieSource> source, int maxWidth, int maxHeight)
{
    if (!source)
    {
        lastError = "no file";
        return nullptr;
    }
    auto* m = new Movie;
    m->source = std::move(source);
    m->maxWidth = maxWidth;
    m->maxHeight = maxHeight;
    // If either step fails, movieClose() releases whatever was opened and lastError keeps the
    // reason.
    if (!openStreams(*m) || !readAhead(*m))
    {
        movieClose(m);
        return nullptr;
    }
    return m;
}

void movieClose(Movie* movie)
{
    if (!movie)
        return;
    movie->sound.stop();
    closeStreams(*movie);
    delete movie;
}

const MovieRecord& movieRecord(const Movie* movie)
{
    return movie->record;
}

void movieSetBuffer(Movie* movie, uint8_t* buffer, int pitch)
{
    // A pitch below the width would make rows overlap, so such a buffer is treated as none.
    const bool usable = buffer && pitch >= movie->record.width;
    movie->buffer = usable ? buffer : nullptr;
    movie->pitch = usable ? pitch : 0;
}

void movieSetSound(Movie* movie, bool on, int quality)
{
    if (on)
        movie->sound.start(quality);
    else
        movie->sound.stop();
}

bool movieSoundOn(const Movie* movie)
{
    return movie->sound.active();
}

// Starts over by closing and reopening everything on the same source. The clock starts again at
// the next movieWait(), and the caller's buffer stays set.
void movieRewind(Movie* movie)
{
    closeStreams(*movie);
    movie->record.currentFrame = 0;
    movie->clockStarted = false;
    movie->rects.clear();
    movie->nextRect = 0;
    if (!openStreams(*movie) || !readAhead(*movie))
    {
        // With currentFrame at 0, a count of 1 makes movieNextFrame() return at once instead of
        // reading from streams that failed to open.
        movie->record.frameCount = 1;
        movie->record.damaged = 1;
    }
}

int movieWait(Movie* movie, double nowSeconds)
{
    if (!movie->clockStarted)
    {
        movie->clockStarted = true;
        // Chosen so that the frame ahead is due right now, whatever its own time is.
        movie->clockBase = nowSeconds - movie->aheadTime;
    }
    const double due = movie->clockBase + movie->aheadTime;
    if (nowSeconds < due)
        return 1;
    // A small delay leaves the clock alone, so the following frames catch up. A frame due at 2.0
    // but asked for at 2.4 moves the base by 0.4, and one 0.1 seconds later is then due at 2.5.
    if (nowSeconds - due > LATE_LIMIT)
        movie->clockBase += nowSeconds - due;
    return 0;
}

void movieDecode(Movie* movie)
{
    Movie& m = *movie;
    if (!m.aheadValid)
        return;
    // A new palette changes colours even where the pixel indices are equal, which the comparison
    // in writeFrame() cannot see, so the whole picture is announced.
    writeFrame(m, !m.anyShown || m.record.newPalette);
    std::memcpy(m.shown, m.record.palette, sizeof m.shown);
    m.anyShown = true;
    // Cleared once the frame is written; readAhead() sets it anew for the next one.
    m.record.newPalette = 0;
    for (AVFrame* f : m.aheadSound)
        m.sound.play(*f);
    dropSound(m);
}

bool movieNextRect(Movie* movie)
{
    Movie& m = *movie;
    if (m.nextRect >= m.rects.size())
        return false;
    const Rect& r = m.rects[m.nextRect++];
    m.record.rectX = r.x;
    m.record.rectY = r.y;
    m.record.rectWidth = r.w;
    m.record.rectHeight = r.h;
    return true;
}

void movieNextFrame(Movie* movie)
{
    MovieRecord& r = movie->record;
    if (r.currentFrame + 1 >= r.frameCount)
        return;
    if (readAhead(*movie))
        ++r.currentFrame;
    else
    {
        // Makes the current frame the last, so further calls return at the test above.
        r.frameCount = r.currentFrame + 1;
        r.damaged = 1;
    }
}

std::string movieLastError()
{
    return lastError;
}
