/// @file The font slots: which face, height, weight and variants each has, the face
/// enumeration, and rendering a record from a font face into glyph pictures.
#include "core/BaseFile.h"
#include "core/ConfigInterface.h"
#include "core/mxassert.h"
#include "core/trace.h"
#include "display/VFXDraw.h"
#include "display/fonts.h"
#include "display/fontsState.h"
#include "platform/filesys.h"
#include "platform/freetype_font.h"

#include <cstring>
#include <strings.h>

namespace
{

/// Variant bits of a slot.
constexpr int VARIANT_NORMAL = 1, VARIANT_ITALIC = 2, VARIANT_BOLD = 4;

// What one slot asks for. The position in SLOTS is the slot number, so reordering rows changes the
// font of existing callers.
struct SlotSpec
{
    int height;
    const char* face; ///< null: the chosen face
    int weight;       ///< of the normal variant; 0 is the default weight
    int variants;
};
constexpr SlotSpec SLOTS[FT_NUM_FONTS] = {
    {14, nullptr, 700, VARIANT_NORMAL | VARIANT_BOLD | VARIANT_ITALIC},
    {13, "Courier New", 0, VARIANT_NORMAL},
    {0, nullptr, 0, 0},
    {20, nullptr, 700, VARIANT_NORMAL},
    {48, nullptr, 0, VARIANT_NORMAL},
    {14, nullptr, 0, VARIANT_NORMAL | VARIANT_BOLD | VARIANT_ITALIC},
    {12, nullptr, 0, VARIANT_NORMAL | VARIANT_ITALIC},
};
/// Weights from which a face is drawn bold.
constexpr int BOLD_WEIGHT = 600;

// The faces renderRecord searches. faceNames is a shortened list without repeats, so an index into
// one does not fit the other.
std::vector<PlatformFontFace> faceFiles;
std::vector<std::string> faceNames;

std::vector<std::string> fontDirectories()
{
    std::vector<std::string> dirs;
    for (const char* base : {getBasePath(), getSecondBasePath()})
    {
        const std::string dir = platformNativePath(joinBasePath(base, "d\\fonts").c_str());
        // The two base paths can be the same directory; comparing with the last entry is enough
        // for two.
        if (dirs.empty() || dirs.back() != dir)
            dirs.push_back(dir);
    }
    dirs.push_back("/usr/share/fonts");
    return dirs;
}

void enumerateFaces()
{
    faceFiles = platformListFontFaces(fontDirectories());
    faceNames.clear();
    for (const PlatformFontFace& f : faceFiles)
    {
        std::string name = f.family.substr(0, MAX_FACE_NAME);
        // Compares with the previous name only, ignoring case, so a family's faces collapse into
        // one name when they stand next to each other in the list.
        if (faceNames.empty() || strcasecmp(faceNames.back().c_str(), name.c_str()) != 0)
            faceNames.push_back(name);
    }
}

/// Renders one record: metrics, then each code's glyph cut to its ink box (B + 1 wide,
/// height + 1 high, the ink's left edge at x 0) as a one-shape picture.
bool renderRecord(const char* faceName, int height, int weight, bool italic, FontRecord& r)
{
    bool synthBold = false, synthItalic = false;
    // The two synth flags are filled in here and handed to open, so this call must come first.
    const PlatformFontFace* face =
        platformFindFontFace(faceFiles, faceName, weight >= BOLD_WEIGHT, italic, synthBold, synthItalic);
    std::unique_ptr<PlatformFont> font = face ? PlatformFont::open(*face, height, synthBold, synthItalic) : nullptr;
    // Returns before r is touched, so the slot's record stays unbuilt and buildSlot writes no
    // cache file.
    if (!font)
    {
        trace(9, "No font face can draw \"%s\"\n", faceName);
        return false;
    }
    r = FontRecord{};
    r.version = FONT_RECORD_VERSION;
    r.ascent = font->ascent();
    r.descent = font->descent();
    // readFontCache refuses a file whose height is not this sum, so the two must change together.
    r.height = r.ascent + r.descent;
    std::vector<uint8_t> canvas;
    for (int code = 0; code < FONT_CHARSET_LEN; ++code)
    {
        PlatformGlyph g;
        if (!font->renderCode(uint8_t(code), g))
            continue;
        const int a = g.left, b = g.width;
        r.bearings[code] = a;
        // The picture begins at the ink, so the left bearing is taken off the advance: advance 9
        // with bearing 1 gives 8, with bearing -1 gives 10.
        r.widths[code] = r.advances[code] = g.advance - a;
        // The extra column and row stay transparent, and they keep the canvas at least one pixel
        // wide for a glyph without ink.
        const int w = b + 1, h = r.height + 1;
        canvas.assign(size_t(w) * h, uint8_t(XCOLOR));
        for (int y = 0; y < g.rows; ++y)
        {
            // Places the glyph on the baseline: with ascent 11 and top 8 its first row lands on
            // canvas row 3. Rows outside the canvas are dropped, which keeps the write below in
            // bounds.
            const int cy = r.ascent - g.top + y;
            if (cy < 0 || cy >= h)
                continue;
            for (int x = 0; x < b; ++x)
                if (g.ink[size_t(y) * b + x])
                    canvas[size_t(cy) * w + x] = uint8_t(GLYPH_COLOR);
        }
        int size = 0;
        const uint8_t* shape = compressToShape(canvas.data(), w, h, 0, 0, w, h, 0, 0, XCOLOR, &size, false);
        // Without a compressed picture the code keeps its widths and simply draws nothing.
        if (shape && size > 0)
            r.glyphs[code].assign(shape, shape + size);
    }
    r.built = true;
    return true;
}

void buildSlot(int slot, const std::string& chosen)
{
    const SlotSpec& s = SLOTS[slot];
    FontSlot& f = fontSlots[slot];
    // Set before the early return and whether or not rendering succeeds, so fontSlotHeight answers
    // the nominal height.
    f.height = s.height;
    if (!s.variants)
        return;
    // A slot with its own face ignores the chosen one: slot 1 stays Courier New.
    const std::string face = s.face ? s.face : chosen;
    // Italic keeps the slot's weight. Bold adds 100 to a given weight or falls back to 700: slot 0
    // asks for 800, slot 5 for 700.
    const struct
    {
        int bit;
        int style;
        const char* name;
        int weight;
        bool italic;
    } variants[] = {
        {VARIANT_NORMAL, TEXT_NORMAL, "normal", s.weight, false},
        {VARIANT_ITALIC, TEXT_ITALIC, "italic", s.weight, true},
        {VARIANT_BOLD, TEXT_BOLD, "bold", s.weight ? s.weight + 100 : 700, false},
    };
    for (const auto& v : variants)
    {
        if (!(s.variants & v.bit))
            continue;
        FontRecord& r = f.records[v.style];
        // Every file carries the normal weight in its name.
        const std::string file = fontCacheName(face.c_str(), v.name, s.height, s.weight);
        // A good cache file saves the rendering; a missing or refused one leaves r untouched and
        // falls through to it.
        if (readFontCache(file.c_str(), r))
            continue;
        // The result of the write is ignored: the font is usable in memory, and a failed write
        // costs another rendering next time.
        if (renderRecord(face.c_str(), s.height, v.weight, v.italic, r))
            writeFontCache(file.c_str(), r);
    }
}

} // namespace

FontSlot fontSlots[FT_NUM_FONTS];
std::string fontFaceName;

void initFontSystem()
{
    freeFonts();
    // Searches the directories anew each time, whereas initFonts does so only when it has no
    // faces.
    enumerateFaces();
    std::string face = getConfigString("fontFaceName");
    initFonts(face.empty() ? "Arial" : face.c_str());
}

void initFonts(const char* faceName)
{
    freeFonts();
    if (faceFiles.empty())
        enumerateFaces();
    // Copied before fontFaceName changes, because the argument may be the pointer getFontFaceName
    // returned. Cut to the same length as the enumerated names.
    const std::string chosen = std::string(faceName && *faceName ? faceName : "Arial").substr(0, MAX_FACE_NAME);
    for (int slot = 0; slot < FT_NUM_FONTS; ++slot)
        buildSlot(slot, chosen);
    fontFaceName = chosen;
}

void freeFonts()
{
    // A fresh slot releases the glyph pictures and resets the height, so glyph pointers taken
    // earlier are no longer valid.
    for (FontSlot& f : fontSlots)
        f = FontSlot{};
}

int getWindowsFaceCount()
{
    return int(faceNames.size());
}

const char* getWindowsFaceName(int n)
{
    // A negative n is a caller's error and asserts; one past the end quietly answers null. The
    // pointer lasts until the next enumeration.
    if (!MX_ASSERT_TEXT(n >= 0, "which >= 0") || n >= int(faceNames.size()))
        return nullptr;
    return faceNames[size_t(n)].c_str();
}

const char* getFontFaceName()
{
    return fontFaceName.c_str();
}

int fontSlotHeight(int slot)
{
    return slot >= 0 && slot < FT_NUM_FONTS ? fontSlots[slot].height : 0;
}
