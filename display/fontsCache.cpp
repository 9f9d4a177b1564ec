/// @file The ".chfnt" cache files of rendered font records: names, writing, and a
/// reader that takes nothing it has not checked.
#include "core/BaseFile.h"
#include "core/path.h"
#include "core/trace.h"
#include "display/ShapeTable.h"
#include "display/fonts.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace
{

constexpr char MAGIC[16] = {'B', 'i', 't', 'm', 'a', 'p', 'F', 'o', 'n', 't', 'D', 'a', 't', 'a', 0x1A, 0};
/// Bytes before the glyphs: magic, version, height, ascent, descent, count, four tables.
constexpr size_t HEAD_SIZE = 36 + 4 * 4 * FONT_CHARSET_LEN;
/// Bounds that no rendered font comes near; beyond them a file is not a font of ours.
constexpr int32_t MAX_METRIC = 4096;

// Lowest byte first: 0x01020304 is stored as 04 03 02 01. The shift works on the unsigned value,
// so negative bearings are written correctly too.
void putI32(std::vector<uint8_t>& out, int32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(uint32_t(v) >> (8 * i)));
}

bool inRange(int32_t v, int32_t lo, int32_t hi)
{
    return v >= lo && v <= hi;
}

// Fills r as it goes and may leave it half filled on failure, so the caller passes a scratch
// record.
bool parse(const uint8_t* data, size_t size, const char* name, FontRecord& r)
{
    auto fail = [name](const char* why) {
        trace(19, "Font cache %s is rebuilt: %s\n", name, why);
        return false;
    };
    // The head is 36 + 16 * 256 = 4132 bytes. Checking it first covers the fixed offsets read
    // below and keeps size - at from wrapping.
    if (size < HEAD_SIZE)
        return fail("too short");
    // Read as a terminated string: the sixteenth byte does not count.
    if (std::memcmp(data, MAGIC, 15) != 0)
        return fail("not a font cache");
    r.version = shapeI32(data + 16);
    r.height = shapeI32(data + 20);
    r.ascent = shapeI32(data + 24);
    r.descent = shapeI32(data + 28);
    if (r.version != FONT_RECORD_VERSION)
        return fail("another version");
    if (shapeI32(data + 32) != FONT_CHARSET_LEN)
        return fail("another character count");
    // The ranges are tested before the sum, which therefore cannot overflow: at most 4096 + 4096.
    if (!inRange(r.ascent, 0, MAX_METRIC) || !inRange(r.descent, 0, MAX_METRIC) ||
        r.height != r.ascent + r.descent || r.height <= 0)
        return fail("impossible metrics");
    // No glyph offsets are stored; the pictures lie back to back, and each starts where the sizes
    // before it end.
    size_t at = HEAD_SIZE;
    const uint8_t* tables = data + 36;
    for (int c = 0; c < FONT_CHARSET_LEN; ++c)
    {
        r.widths[c] = shapeI32(tables + 4 * c);
        // The four tables follow one another, 1024 bytes each: the bearing of code 65 is at 36 + 4
        // * (256 + 65) = 1320.
        r.bearings[c] = shapeI32(tables + 4 * (FONT_CHARSET_LEN + c));
        r.advances[c] = shapeI32(tables + 4 * (2 * FONT_CHARSET_LEN + c));
        const int32_t glyphSize = shapeI32(tables + 4 * (3 * FONT_CHARSET_LEN + c));
        if (!inRange(r.widths[c], -MAX_METRIC, MAX_METRIC) || !inRange(r.bearings[c], -MAX_METRIC, MAX_METRIC) ||
            !inRange(r.advances[c], -MAX_METRIC, MAX_METRIC))
            return fail("impossible widths");
        // The sign is tested before the cast, which would turn a negative size into a huge one.
        // Comparing with the bytes left avoids adding an unchecked size to at.
        if (glyphSize < 0 || size_t(glyphSize) > size - at)
            return fail("a glyph runs past the end");
        r.glyphs[c].assign(data + at, data + at + glyphSize);
        // An empty glyph is legal and skips the check; any other must be a well-formed shape table
        // before the record is accepted.
        if (glyphSize > 0 && !validateShapeTable(r.glyphs[c].data(), r.glyphs[c].size(), false, name))
            return fail("a malformed glyph");
        at += size_t(glyphSize);
    }
    // The sizes must account for the file exactly, so leftover bytes also cause a rebuild.
    if (at != size)
        return fail("bytes after the glyphs");
    r.built = true;
    return true;
}

} // namespace

std::string safeFaceName(const char* face)
{
    std::string safe;
    // The limit counts bytes, and null gives an empty name.
    for (const char* p = face ? face : ""; *p && safe.size() < size_t(MAX_FACE_NAME); ++p)
    {
        const unsigned char c = static_cast<unsigned char>(*p);
        // Dots, slashes and colons are among those replaced: "Foo/Bar.2" becomes "Foo_Bar_2". The
        // cast to unsigned char above is needed, as isalnum must not be given a negative value.
        const bool allowed = c >= 0x80 || std::isalnum(c) || std::strchr(" -_+()&,", c);
        safe.push_back(allowed ? char(c) : '_');
    }
    return safe;
}

std::string fontCacheName(const char* face, const char* variant, int height, int weight)
{
    char name[96];
    xlatSprintf(name, "!%s.%s.%d.%d.chfnt", safeFaceName(face), variant, height, weight);
    return buildPath(FS_DIR, "d", FS_NAME, name, 0);
}

bool readFontCache(const char* fileName, FontRecord& record)
{
    // A missing cache is the normal case on a first run, so it is answered without trying to open
    // the file.
    if (findFileLocation(fileName) == FL_NOT_FOUND)
        return false;
    int64_t size = 0;
    char* data = nullptr;
    try
    {
        data = loadWholeFile(fileName, true, &size);
    }
    catch (const EX_UNABLE_TO_OPEN_FILE&)
    {
        // A file that cannot be opened counts as missing; the caller renders the font instead.
        return false;
    }
    if (!data)
        return false;
    // Parsed into a local record and moved out only on success, which keeps the caller's record
    // unchanged on failure.
    FontRecord parsed;
    const bool ok = parse(reinterpret_cast<const uint8_t*>(data), size_t(size), fileName, parsed);
    // Can go now, since parse copied the glyphs into vectors of their own.
    std::free(data);
    if (ok)
        record = std::move(parsed);
    return ok;
}

bool writeFontCache(const char* fileName, const FontRecord& r)
{
    // The order written here is the layout parse reads by fixed offsets; a change to either needs
    // the other changed and a new FONT_RECORD_VERSION.
    std::vector<uint8_t> out(MAGIC, MAGIC + 16);
    for (int32_t v : {r.version, r.height, r.ascent, r.descent, int32_t(FONT_CHARSET_LEN)})
        putI32(out, v);
    for (const int32_t* table : {r.widths, r.bearings, r.advances})
        for (int c = 0; c < FONT_CHARSET_LEN; ++c)
            putI32(out, table[c]);
    // The sizes form the fourth table and must all precede the pictures, since parse finds each
    // picture by adding them up.
    for (int c = 0; c < FONT_CHARSET_LEN; ++c)
        putI32(out, int32_t(r.glyphs[c].size()));
    for (int c = 0; c < FONT_CHARSET_LEN; ++c)
        out.insert(out.end(), r.glyphs[c].begin(), r.glyphs[c].end());
    try
    {
        return saveWholeFile(fileName, out.data(), int64_t(out.size())) == 1;
    }
    catch (const EX_UNABLE_TO_OPEN_FILE&)
    {
        return false;
    }
}
