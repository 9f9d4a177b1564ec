/// @file The "~" escape language: style codes, colour letters and the bracketed
/// directives for pictures, sounds and link numbers, read into a buffer or a line.
#include "ui/StyleText.h"

#include "core/RegExp.h"
#include "display/palette.h"
#include "display/sound.h"
#include "world/RiftType.h"
#include "world/RiftTypeNumbers.h"
#include "world/RiftTypeTable.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace
{

/// Longest frame specification and sound name read from a directive.
constexpr int DIRECTIVE_PART_SIZE = 81;

/// Where the parsed elements go.
class Sink
{
public:
    virtual ~Sink() = default;
    // Takes n bytes of s, which need not end in a terminator: the parser passes slices of its
    // input. A link of 0 is the state before a directive has set a number.
    virtual void text(const char* s, int n, const TextContext& c, int link) = 0;
    virtual void picture(std::unique_ptr<PictureElement> p) = 0;
};

class BufferSink : public Sink
{
public:
    explicit BufferSink(StyleText& b) : buffer(b) {}
    void text(const char* s, int n, const TextContext& c, int link) override { buffer.appendText(s, c, n, link); }
    void picture(std::unique_ptr<PictureElement> p) override { buffer.appendElement(std::move(p)); }
    StyleText& buffer;
};

class LineSink : public Sink
{
public:
    explicit LineSink(MarkupLine& l) : line(l) {}
    void text(const char* s, int n, const TextContext& c, int link) override
    {
        // Empty runs are dropped here, so the line gets no element without text.
        if (n > 0)
            appendMarkupElement(line, std::make_unique<TextRun>(s, n, c, link));
    }
    void picture(std::unique_ptr<PictureElement> p) override { appendMarkupElement(line, std::move(p)); }
    MarkupLine& line;
};

enum class Form
{
    Buffer, ///< sounds play; "*" and "#" pick the picture frame as a base
    Label   ///< no sounds; "*", "#" and "&" pick the picture frame itself
};

// The directives are anchored: unanchored, the picture pattern would find "Impact.wav"
// inside "WbigImpact.wav" and the sound would never play.
RegExp& picturePattern()
{
    // Compiled once and shared by every call. The groups belong to the latest match, so they are
    // read before the pattern is matched again. "I12.#5" gives "12" as the type and "#5" as the
    // frame specification.
    static RegExp r("^I *([^.\r\n ]+) *. *([^.\r\n ]+) *");
    return r;
}

RegExp& soundPattern()
{
    static RegExp r("^W *([^.\r\n ]+) *. *([^.\r\n ]+) *");
    return r;
}

RegExp& linkPattern()
{
    static RegExp r("^T *([0-9]+) *");
    return r;
}

/// A type number when the text is all digits, else the type of that name; -1 for none.
int typeFromText(const char* s)
{
    // Empty text does not count as digits and goes to the lookup by name.
    bool digits = *s != '\0';
    for (const char* p = s; *p; ++p)
        digits = digits && std::isdigit(static_cast<unsigned char>(*p));
    if (!digits)
        return findTypeNum(s);
    const long n = std::strtol(s, nullptr, 10);
    // Zero is refused, and a number too large for strtol comes back as its maximum and fails the
    // range test too.
    return n > 0 && n < numTypes ? int(n) : -1;
}

/// The picture a directive names, or null: nothing for a type without frames.
std::unique_ptr<PictureElement> pictureFrom(const char* typeText, const char* spec, int link, Form form,
                                            bool smallPictures)
{
    const int typeNum = typeFromText(typeText);
    if (typeNum <= 0)
        return nullptr;
    const RiftType* t = getType(typeNum);
    if (!t->shapes || t->numFrames <= 0)
        return nullptr;
    bool fit = false, shaded = false;
    int base = 0;
    const char* rest = spec;
    const char first = spec[0];
    // The letter must lie within both the type's own groups and the known letters, which keeps the
    // index into firstFrameOf in range. With three groups, only A to C count.
    const bool groupLetter = first >= 'A' && first < 'A' + std::min(t->orientationCount, numOrientationLetters);
    if (form == Form::Label && (first == '*' || first == '#' || first == '&'))
    {
        base = pictureFrameOf(typeNum);
        fit = first != '*';
        shaded = first == '&';
        // A label ignores whatever follows the mark: the empty rest reads as offset 0, leaving the
        // base frame itself.
        rest = "";
    }
    else if (first == '*' || first == '#')
    {
        base = pictureFrameOf(typeNum);
        fit = first == '#';
        rest = spec + 1;
    }
    else if (groupLetter)
    {
        // A group with a negative first frame counts from frame 0.
        base = std::max(t->firstFrameOf[first - 'A'], 0);
        rest = spec + 1;
    }
    // The fit mark may also follow the base: "B#3" is the third frame after the start of group B,
    // fitted.
    if (form == Form::Buffer && *rest == '#')
    {
        fit = true;
        ++rest;
    }
    const long offset = std::strtol(rest, nullptr, 10);
    // Text without a number gives offset 0. The offset is clamped before the addition so that the
    // sum cannot overflow, then the sum is held to existing frames: base 5 plus 9 in a type of 8
    // frames gives frame 7.
    const long frame = std::clamp<long>(long(base) + std::clamp<long>(offset, -100000, 100000), 0, t->numFrames - 1);
    auto p = std::make_unique<PictureElement>(typeNum, int(frame), link);
    if (fit)
        p->fitInto(FIT_PICTURE_W, FIT_PICTURE_H);
    p->setShaded(shaded);
    if (smallPictures)
    {
        int w, h;
        p->extent(w, h);
        // Tested after any fit above; a picture without height or above the small limit is
        // dropped, not shown some other way.
        if (h <= 0 || h > SMALL_PICTURE_H)
            return nullptr;
        p->fitInto(10000, SMALL_PICTURE_H);
    }
    return p;
}

/// One directive's text (between "~[" and "]").
void directive(const std::string& d, Form form, bool smallPictures, int& link, Sink& sink)
{
    char a[DIRECTIVE_PART_SIZE], b[DIRECTIVE_PART_SIZE];
    if (RegExp& pic = picturePattern(); pic.match(d.c_str()))
    {
        pic.getSubMatch(1, a, sizeof a);
        pic.getSubMatch(2, b, sizeof b);
        if (auto p = pictureFrom(a, b, link, form, smallPictures))
            sink.picture(std::move(p));
        return;
    }
    if (RegExp& snd = soundPattern(); snd.match(d.c_str()))
    {
        // In a label the sound directive is still consumed, but silently.
        if (form == Form::Buffer)
        {
            // The sound is named with its extension: the sound layer plays ".wav" files only.
            snd.getSubMatch(1, a, sizeof a);
            snd.getSubMatch(2, b, sizeof b);
            const std::string name = std::string(a) + "." + b;
            playSound(name.c_str(), 0, 0, 0, 0, 0);
        }
        return;
    }
    if (RegExp& lnk = linkPattern(); lnk.match(d.c_str()))
    {
        lnk.getSubMatch(1, a, sizeof a);
        // The clamp keeps an oversized number within int. "T0" returns to the initial link value.
        link = int(std::min(std::strtol(a, nullptr, 10), 0x7FFFFFFFL));
    }
}

/// The colour of a colour letter, or -1 when the letter is none.
int colourOf(char code, const TextContext& start)
{
    switch (code)
    {
    case 'b': return colorBlue;
    case 'g': return colorGreen;
    case 'i': return colorPaleYellow;
    case 'j': return colorCream;
    case 'k': return colorBlack;
    case 'l': return colorPaleCyan;
    case 'm': return colorMagenta;
    case 'n': return start.color;
    case 'o': return colorOrange;
    case 'q': return colorSand;
    case 'r': return colorRed;
    case 't': return colorPaleGrey;
    case 'w': return colorWhite;
    case 'x': return colorDarkBrown;
    case 'y': return colorYellow;
    default: return -1;
    }
}

// Collects plain text into runs and hands each to the sink when a code interrupts it. "ab~rcd"
// sends "ab" in the starting colour, then "cd" in red. Null text sends nothing.
void parse(const char* text, const TextContext& start, Form form, bool smallPictures, LinkOrigin origin, Sink& sink)
{
    if (!text)
        return;
    // Remote text goes out as one run with its "~" visible, so it can neither play sounds nor set
    // links or styles.
    if (origin == LinkOrigin::Remote)
    {
        sink.text(text, int(std::strlen(text)), start, 0);
        return;
    }
    TextContext c = start;
    int link = 0;
    const char* segment = text;
    const char* p = text;
    // Reads the context and link as they stand at the call, so it must run before a code changes
    // either.
    auto flush = [&](const char* end) {
        if (end > segment)
            sink.text(segment, int(end - segment), c, link);
    };
    while (*p)
    {
        if (*p != '~')
        {
            ++p;
            continue;
        }
        flush(p);
        const char code = p[1];
        if (code == '\0')
        {
            // A lone "~" at the end is dropped: both pointers move to the terminator, leaving the
            // last flush nothing to send.
            segment = p = p + 1;
            break;
        }
        p += 2;
        segment = p;
        if (const int colour = colourOf(code, start); colour >= 0)
        {
            c.color = colour;
            continue;
        }
        switch (code)
        {
        // Clears the flags only; colour, font and style stay.
        case '*': c.flags = 0; break;
        // Restores the whole starting context, but not the link, which is kept apart from it.
        case '.': c = start; break;
        case '0': case '1': case '3': case '4': case '5': case '6': c.font = code - '0'; break;
        case 'B': c.style = TEXT_BOLD; break;
        case 'E':
            c.flags |= TEXT_SHADOW;
            c.shadowDx = c.shadowDy = 1;
            c.shadowColor = colorBlack;
            break;
        case 'I': c.style = TEXT_ITALIC; break;
        case 'N':
            // Leaves colour, font and the other flags alone.
            c.style = TEXT_NORMAL;
            c.flags &= uint8_t(~TEXT_SHADOW);
            break;
        // Sent as a run of its own, since the pending segment already starts after both
        // characters.
        case '~': sink.text("~", 1, c, link); break;
        case '[':
        {
            const char* close = std::strchr(p, ']');
            if (!close) // no closing bracket: the "~[" is dropped and the rest is text
                break;
            directive(std::string(p, close), form, smallPictures, link, sink);
            segment = p = close + 1;
            break;
        }
        default: // not a code: the "~" goes, the character stays
            // In "a~zb" the segment restarts at "z", so "zb" follows "a".
            segment = p - 1;
            break;
        }
    }
    flush(p);
}

} // namespace

// Doubles each "~" so that the parser shows the text literally: "a~b" becomes "a~~b". Null gives
// an empty string.
std::string quoteStyleText(const char* text)
{
    std::string out;
    for (const char* p = text ? text : ""; *p; ++p)
    {
        if (*p == '~')
            out += '~';
        out += *p;
    }
    return out;
}

int pictureFrameOf(int typeNum)
{
    if (typeNum <= 0 || typeNum >= numTypes)
        return 0;
    const RiftType* t = getType(typeNum);
    // A negative gumpFrame means the type has no frame of its own for this use.
    return t->gumpFrame >= 0 ? t->gumpFrame : t->defaultFrame;
}

void parseStyleEscapes(StyleText& buffer, const char* text, const TextContext& start, bool smallPictures,
                       LinkOrigin origin)
{
    BufferSink sink(buffer);
    parse(text, start, Form::Buffer, smallPictures, origin, sink);
}

void parseLabelEscapes(MarkupLine& line, const char* text, const TextContext& start, LinkOrigin origin)
{
    LineSink sink(line);
    // Labels never apply the small-picture limit.
    parse(text, start, Form::Label, false, origin, sink);
}
