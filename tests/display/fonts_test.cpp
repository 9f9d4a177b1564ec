/// @file Fonts: measured and drawn text agree in two sizes and in Cyrillic, glyphs match
/// the face's own rendering, shadows and outlines, the cache files with their checks
/// and rebuilds, safe cache names, the face option and its fall-backs.
#include "core/BaseFile.h"
#include "core/mxassert.h"
#include "display/fonts.h"
#include "picture_tools.h"
#include "platform/freetype_font.h"
#include "screen_fixture.h"

#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace
{

class Fonts : public ScreenFixture
{
protected:
    void SetUp() override
    {
        // Empty base paths make the font files land in "d" below the working directory, where the
        // tests read them with the same relative names. The result of creating the directory is
        // not checked, so one that exists already does no harm.
        setBasePath("");
        setSecondBasePath("");
        mkdir("d", 0755);
        openScreen(false);
        ASSERT_EQ(setScreenMode(SM_BACK_BUFFER_DIB), 1);
        // The tests read pixels straight from the screen memory, so the surface stays locked from
        // here to the tear-down, which unlocks it before the base class closes the screen.
        lockDrawSurface();
        clear();
    }
    void TearDown() override
    {
        unlockDrawSurface();
        freeFonts();
        ScreenFixture::TearDown();
    }
    static void clear()
    {
        // The clip is widened before the fill, because a test may have narrowed it and the fill
        // would then leave old pixels outside it.
        setClipRect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
        fillRect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 0);
    }
    static TextContext context(int font, int colour, int style = TEXT_NORMAL)
    {
        TextContext c;
        c.font = font;
        c.color = colour;
        c.style = style;
        return c;
    }
    /// Pixels of a colour and their bounding box.
    static long ink(int colour, ScreenRect* box = nullptr)
    {
        long n = 0;
        // The box starts inside out, so the first pixel found sets all four edges: a pixel at (20,
        // 30) gives 20, 30, 21, 31. Right and bottom lie one past the last pixel. With no pixel of
        // the colour the box stays inside out, and its edges mean nothing.
        ScreenRect b{SCREEN_WIDTH, SCREEN_HEIGHT, 0, 0};
        for (int y = 0; y < SCREEN_HEIGHT; ++y)
            for (int x = 0; x < SCREEN_WIDTH; ++x)
                if (screenBits[size_t(y) * screenPitch + x] == colour)
                {
                    ++n;
                    b = ScreenRect{std::min(b.left, x), std::min(b.top, y), std::max(b.right, x + 1),
                                   std::max(b.bottom, y + 1)};
                }
        if (box)
            *box = b;
        return n;
    }
    /// FNV-1a of a rectangle of the screen.
    static uint64_t hashRect(int left, int top, int right, int bottom)
    {
        // The golden hashes hold for this start value, this multiplier and this order of rows and
        // columns; a change to any of them means new golden numbers. The unsigned product wraps
        // around by design.
        uint64_t h = 1469598103934665603ull;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                h = (h ^ screenBits[size_t(y) * screenPitch + x]) * 1099511628211ull;
        return h;
    }
    // Any colour but 0 counts as ink. The text is attached to a failed hash comparison, since the
    // number alone does not show what changed.
    static std::string picture(int left, int top, int right, int bottom)
    {
        std::string s;
        for (int y = top; y < bottom; ++y, s += '\n')
            for (int x = left; x < right; ++x)
                s += screenBits[size_t(y) * screenPitch + x] ? '#' : '.';
        return s;
    }
    static std::vector<std::string> cacheFiles()
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator("d"))
            if (e.path().extension() == ".chfnt")
                names.push_back(e.path().filename().string());
        // A directory is listed in no particular order, so the names are sorted to give the same
        // list each time.
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(Fonts, MeasuredAndDrawnTextAgreeInTwoSizesAndInCyrillic)
{
    initFonts("Arial");
    const char* texts[] = {"Cirrovex: Forts!", "Привет, мир"};
    for (int slot : {5, 4})
        for (const char* text : texts)
        {
            SCOPED_TRACE(::testing::Message() << slot << " " << text);
            clear();
            const TextContext c = context(slot, 7);
            int w = 0, h = 0;
            measureText(text, w, h, c);
            EXPECT_EQ(h, fontSlotHeight(slot));
            int height = 0, ascent = 0, descent = 0;
            getFontMetrics(height, ascent, descent, c);
            EXPECT_EQ(height, ascent + descent);
            EXPECT_NEAR(height, fontSlotHeight(slot), 2);
            // The call returns the x position after the last character, so subtracting the start
            // of 20 gives the advance that measuring must have predicted.
            const int end = drawText(text, 20, 30, c);
            EXPECT_EQ(end - 20, w) << "the drawn advance is the measured width";
            ScreenRect box;
            const long n = ink(7, &box);
            EXPECT_GT(n, 10 * slot);
            // Counting the text colour and the background together must reach the whole screen.
            // One pixel of a blended shade at a glyph's edge would break the sum.
            EXPECT_EQ(n + ink(0), long(SCREEN_WIDTH) * SCREEN_HEIGHT) << "glyphs draw only the text colour";
            EXPECT_GE(box.left, 20);
            EXPECT_LE(box.right, 20 + w + 1);
            EXPECT_GE(box.top, 30);
            EXPECT_LE(box.bottom, 30 + height + 1);
        }
    // Every Cyrillic letter has a glyph of its own.
    const FontRecord* r = fontRecordFor(context(5, 7));
    ASSERT_NE(r, nullptr);
    for (int code = 0xC0; code <= 0xFF; ++code)
    {
        EXPECT_FALSE(r->glyphs[code].empty()) << code;
        EXPECT_NE(r->glyphs[code], r->glyphs[uint8_t('?')]) << code;
    }
    for (int code : {0, 9, 10, 0x7F, 0x98})
        EXPECT_TRUE(r->glyphs[code].empty() && r->widths[code] == 0) << "no character: " << code;

    // Golden pictures of one string in each size (Liberation Sans, one-bit rendering).
    struct Golden
    {
        int slot;
        uint64_t hash;
    };
    for (const Golden& g : {Golden{5, 852876984580185454ull}, Golden{4, 3532752695256881897ull}})
    {
        clear();
        drawText("Ab Жж", 0, 0, context(g.slot, 1));
        int w = 0, h = 0;
        measureText("Ab Жж", w, h, context(g.slot, 1));
        // The hashed area is two pixels wider and higher than the measured text, so ink that
        // spills over the measured size changes the hash too.
        const uint64_t hash = hashRect(0, 0, w + 2, h + 2);
        EXPECT_EQ(hash, g.hash) << picture(0, 0, w + 2, h + 2);
    }
}

TEST_F(Fonts, GlyphsAreTheFacesOwnInkCutAtItsLeftEdge)
{
    initFonts("Arial");
    bool synthBold = false, synthItalic = false;
    const std::vector<PlatformFontFace> faces = platformListFontFaces({"/usr/share/fonts"});
    const PlatformFontFace* face = platformFindFontFace(faces, "Arial", false, false, synthBold, synthItalic);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->family, "Liberation Sans");
    // The height of 14 has to match the slot used below, since the test compares its own rendering
    // with the glyphs of slot 5 pixel by pixel.
    auto font = PlatformFont::open(*face, 14, false, false);
    ASSERT_NE(font, nullptr);
    const TextContext c = context(5, 9);
    const FontRecord* r = fontRecordFor(c);
    EXPECT_EQ(r->ascent, font->ascent());
    // The letters cover different shapes: two that reach below the line, a wide one, and a
    // Cyrillic capital at 0xC6.
    for (uint8_t code : {uint8_t('g'), uint8_t('W'), uint8_t(0xC6), uint8_t('j')})
    {
        SCOPED_TRACE(int(code));
        clear();
        const char text[2] = {char(code), 0};
        drawText(text, 100, 100, c);
        PlatformGlyph g;
        ASSERT_TRUE(font->renderCode(code, g));
        EXPECT_EQ(r->bearings[code], g.left);
        // The stored glyph begins at its first column of ink, so the blank space before it is
        // taken off the advance. A glyph with a left edge of 1 and an advance of 8 is stored with
        // a bearing of 1 and an advance of 7.
        EXPECT_EQ(r->advances[code], g.advance - g.left);
        long differ = 0;
        for (int y = 0; y < g.rows; ++y)
            for (int x = 0; x < g.width; ++x)
            {
                // The baseline lies one ascent below the drawing position, and the glyph's top is
                // measured upwards from it. With an ascent of 13 and a top of 10, the first row
                // lands on 103. No left edge is added to x, because the first glyph on a line
                // starts with its ink.
                const int sy = 100 + font->ascent() - g.top + y;
                differ += (screenBits[size_t(sy) * screenPitch + 100 + x] == 9) != (g.ink[size_t(y) * g.width + x] != 0);
            }
        EXPECT_EQ(differ, 0);
        // The loop above looks only inside the glyph's box. An equal total shows that nothing was
        // painted outside it.
        EXPECT_EQ(ink(9), std::count(g.ink.begin(), g.ink.end(), 1));
    }
}

TEST_F(Fonts, ShadowsAndOutlinesDrawUnderTheText)
{
    initFonts("Arial");
    TextContext c = context(0, 7);
    c.shadowColor = 3;
    c.shadowDx = 2;
    c.shadowDy = 1;
    int plainW = 0, plainH = 0, w = 0, h = 0;
    measureText("Sky", plainW, plainH, c);
    c.flags = TEXT_OUTLINE;
    measureText("Sky", w, h, c);
    EXPECT_EQ(w, plainW) << "an outline alone does not change the size";
    // The flags are replaced and not combined, so the shadow is measured without the outline. Its
    // offset of (2, 1) adds exactly that much to the width and height.
    c.flags = TEXT_SHADOW;
    measureText("Sky", w, h, c);
    EXPECT_EQ(w, plainW + 2);
    EXPECT_EQ(h, plainH + 1);

    clear();
    drawText("Sky", 50, 50, context(0, 7));
    const long textInk = ink(7);
    clear();
    drawText("Sky", 50, 50, c);
    // The count matches text drawn without a shadow, so the shadow must be painted first; the
    // other way round it would cover part of the letters.
    EXPECT_EQ(ink(7), textInk) << "the text covers its shadow";
    EXPECT_GT(ink(3), 0);
    // The text starts at (50, 50), so a shadow pixel is far enough from the screen's edge for the
    // look-back of two columns and one row to stay inside the memory.
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x)
            if (screenBits[size_t(y) * screenPitch + x] == 3)
                ASSERT_EQ(screenBits[size_t(y - 1) * screenPitch + x - 2] == 7 ||
                              screenBits[size_t(y - 1) * screenPitch + x - 2] == 3,
                          true)
                    << "every shadow pixel lies under a text pixel offset by (2, 1)";
    clear();
    // The outline takes the shadow colour that is still set in the context, which is why it is
    // counted as colour 3.
    c.flags = TEXT_OUTLINE;
    drawText("Sky", 50, 50, c);
    EXPECT_EQ(ink(7), textInk);
    EXPECT_GT(ink(3), textInk / 2);

    // Text is clipped like every other drawing.
    clear();
    // The text starts at 50 and is wider than ten pixels, so the clip cuts through it. The right
    // edge of the box is exclusive and may equal 60.
    setClipRect(0, 0, 60, 480);
    drawText("Sky", 50, 50, context(0, 7));
    ScreenRect box;
    ink(7, &box);
    EXPECT_LE(box.right, 60);
}

TEST_F(Fonts, CacheFilesRoundTripAndBrokenOnesAreRebuilt)
{
    initFonts("Arial");
    const std::vector<std::string> files = cacheFiles();
    EXPECT_EQ(files.size(), 11u);
    EXPECT_TRUE(fs::exists("d/!Arial.normal.14.700.chfnt"));
    EXPECT_TRUE(fs::exists("d/!Arial.bold.14.700.chfnt")) << "the bold file carries the normal weight";
    EXPECT_TRUE(fs::exists("d/!Courier New.normal.13.0.chfnt"));
    EXPECT_TRUE(fs::exists("d/!Arial.italic.12.0.chfnt"));

    const std::string name = fontCacheName("Arial", "normal", 14, 0);
    // These bytes are the reference for the whole test: each damaged file is made from them, and
    // each rebuilt file must equal them byte for byte.
    const std::vector<uint8_t> good = readBytes("d/!Arial.normal.14.0.chfnt");
    FontRecord read;
    ASSERT_TRUE(readFontCache(name.c_str(), read));
    const FontRecord* drawn = fontRecordFor(context(5, 1));
    for (int code = 0; code < FONT_CHARSET_LEN; ++code)
    {
        EXPECT_EQ(read.widths[code], drawn->widths[code]);
        EXPECT_EQ(read.glyphs[code], drawn->glyphs[code]);
    }

    // The value is written with its lowest byte first, so -8 becomes F8 FF FF FF. The helper is
    // passed to the cases as an argument because they are plain function pointers and cannot
    // capture it.
    auto setI32 = [](std::vector<uint8_t>& f, size_t at, int32_t v) {
        for (int i = 0; i < 4; ++i)
            f[at + size_t(i)] = uint8_t(uint32_t(v) >> (8 * i));
    };
    // The table has four bytes for each of 256 codes, so the size of 'A' (65) is at 3108 + 260 =
    // 3368, and the glyph data starts at 3108 + 1024 = 4132, the offset used by the case that
    // damages glyph bytes.
    const size_t sizes = 3108; // the glyph size table
    struct Case
    {
        const char* what;
        void (*mutate)(std::vector<uint8_t>&, decltype(setI32)&);
        bool accepted;
    };
    // Each case damages one thing, so a rejection can be traced to one check. The accepted case
    // marks the limit of the magic comparison: the byte at offset 15 is not compared, while a
    // change at offset 3 is refused.
    const Case cases[] = {
        {"sixteenth magic byte", [](std::vector<uint8_t>& f, decltype(setI32)&) { f[15] = 'x'; }, true},
        {"magic", [](std::vector<uint8_t>& f, decltype(setI32)&) { f[3] = 'x'; }, false},
        {"version", [](std::vector<uint8_t>& f, decltype(setI32)& s) { s(f, 16, 2); }, false},
        {"character count", [](std::vector<uint8_t>& f, decltype(setI32)& s) { s(f, 32, 255); }, false},
        {"metrics", [](std::vector<uint8_t>& f, decltype(setI32)& s) { s(f, 20, 1000000); }, false},
        {"glyph size past the end", [](std::vector<uint8_t>& f, decltype(setI32)& s) { s(f, sizes + 4 * 'A', 1 << 30); }, false},
        {"negative glyph size", [](std::vector<uint8_t>& f, decltype(setI32)& s) { s(f, sizes + 4 * 'A', -8); }, false},
        {"truncated", [](std::vector<uint8_t>& f, decltype(setI32)&) { f.resize(f.size() - 3); }, false},
        {"trailing bytes", [](std::vector<uint8_t>& f, decltype(setI32)&) { f.push_back(0); }, false},
        {"glyph bytes", [](std::vector<uint8_t>& f, decltype(setI32)&) {
             for (size_t i = 4132; i < 4132 + 40 && i < f.size(); ++i)
                 f[i] = 0xFF;
         }, false},
        {"empty", [](std::vector<uint8_t>& f, decltype(setI32)&) { f.clear(); }, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bad = good;
        c.mutate(bad, setI32);
        writeBytes("d/!Arial.normal.14.0.chfnt", bad);
        FontRecord r;
        EXPECT_EQ(readFontCache(name.c_str(), r), c.accepted);
        // Starting the fonts again makes them meet the damaged file the way a normal start would:
        // an accepted one is used as it is, a refused one is replaced on disk.
        initFonts("Arial");
        const std::vector<uint8_t> after = readBytes("d/!Arial.normal.14.0.chfnt");
        if (c.accepted)
            EXPECT_EQ(after, bad) << "an accepted file stays";
        else
            EXPECT_EQ(after, good) << "a broken file is rendered and written again";
        EXPECT_EQ(fontRecordFor(context(5, 1))->widths[uint8_t('A')], drawn->widths[uint8_t('A')]);
    }
}

TEST_F(Fonts, FaceNamesCannotLeaveTheDataDirectory)
{
    const char* face = "..\\../evil:face*?|\"<>name.";
    initFonts(face);
    // The face name itself keeps its characters; they are replaced just for the names of files.
    EXPECT_STREQ(getFontFaceName(), "..\\../evil:face*?|\"<>name.");
    const std::string safe = safeFaceName(face);
    EXPECT_EQ(safe.find(".."), std::string::npos);
    EXPECT_EQ(safe.find_first_of("\\/:*?|\"<>."), std::string::npos);
    const std::string name = fontCacheName(face, "normal", 14, 0);
    EXPECT_EQ(name.find(".."), std::string::npos) << name;
    EXPECT_TRUE(fs::exists("d/!" + safe + ".normal.14.0.chfnt"));
    const std::vector<std::string> files = cacheFiles();
    // Searching backwards from position 0 can match only at the start, so this counts the files
    // whose names begin with the cleaned face name.
    EXPECT_EQ(std::count_if(files.begin(), files.end(), [&](const std::string& f) { return f.rfind("!" + safe, 0) == 0; }),
              10) << "every slot but the fixed-face one";
    EXPECT_FALSE(fs::exists("evil"));
    EXPECT_EQ(safeFaceName("DejaVu Sans Mono"), "DejaVu Sans Mono");
    // A long name is cut to the longest face name kept.
    EXPECT_EQ(safeFaceName(std::string(60, 'a').c_str()).size(), size_t(MAX_FACE_NAME));
}

TEST_F(Fonts, TheFaceOptionAndTheFallBacks)
{
    // The option is present but has no value, which has to lead to the default face just as a
    // missing name would.
    theConfiguration.append("fontFaceName =");
    initFontSystem();
    EXPECT_STREQ(getFontFaceName(), "Arial");
    ASSERT_GT(getWindowsFaceCount(), 2);
    bool liberation = false;
    for (int i = 0; i < getWindowsFaceCount(); ++i)
        liberation = liberation || std::string(getWindowsFaceName(i)) == "Liberation Sans";
    EXPECT_TRUE(liberation);
    EXPECT_EQ(getWindowsFaceName(getWindowsFaceCount()), nullptr);
    // The count is read after the call with an index one past the end, so just the negative index
    // is held to exactly one report.
    int reports = assertReportCount;
    EXPECT_EQ(getWindowsFaceName(-1), nullptr);
    EXPECT_EQ(assertReportCount, reports + 1);

    // An illegal style draws and measures with slot 0's normal record.
    clear();
    // Capturing has to start before the draw, or the message about the style would be missed.
    captureTrace();
    const int end = drawText("Tx", 10, 10, context(6, 4, 7));
    EXPECT_NE(traced().find("ERROR: Illegal font.\n"), std::string::npos);
    int w = 0, h = 0;
    measureText("Tx", w, h, context(0, 4));
    EXPECT_EQ(end - 10, w);
    // Equal advance and equal ink together show that the illegal style was drawn with the normal
    // record and not merely measured with it.
    const long styled = ink(4);
    clear();
    drawText("Tx", 10, 10, context(0, 4));
    EXPECT_EQ(ink(4), styled);
    // A style a slot was not built with falls back to the slot's normal record.
    EXPECT_EQ(fontRecordFor(context(3, 1, TEXT_BOLD)), fontRecordFor(context(3, 1)));
    // An illegal slot is reported and draws nothing.
    clear();
    reports = assertReportCount;
    // The first number past the last slot is the nearest illegal one. The returned position equals
    // the start, so a caller that goes on from it does not move.
    EXPECT_EQ(drawText("Tx", 10, 10, context(FT_NUM_FONTS, 4)), 10);
    EXPECT_EQ(assertReportCount, reports + 1);
    EXPECT_EQ(ink(4), 0);
    // The empty slot measures its text as nothing.
    measureText("Tx", w, h, context(2, 4));
    // The width still held the size of the earlier text before this call, so a zero must have been
    // written by it.
    EXPECT_EQ(w, 0);
}

} // namespace
