/// @file The widget tests' fixture on the interface harness: a small interface stock
/// (a 4 x 3 texture, corner pieces and ticks) whose pixels spell letters, translation
/// tables that shift colours by known steps, a palette with the named colours the
/// widgets use, fonts, and pictures of screen areas as rows of letters.
#pragma once

#include "display/RasterClip.h"
#include "display/ShapeTable.h"
#include "display/fonts.h"
#include "display/palette.h"
#include "display/playerColors.h"
#include "tests/display/raster_fixture.h"
#include "world/RiftType.h"
#include "ui/TextureGump.h"
#include "ui_harness.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace uitest
{

/// Palette indices of the fixture.
enum : int
{
    INK_BLACK = 0,
    INK_GREY = 8,      ///< (128, 128, 128)
    INK_SLATE = 9,     ///< (55, 51, 54), the text buttons' outline
    INK_TAN = 16,
    INK_YELLOW = 17,
    INK_PALE_GREY = 18, ///< the check boxes' fill
    INK_WHITE = 255,
    /// The texture's six colours; brightened they are 20 higher, darkened 40 higher.
    TEXTURE_BASE = 10,
    BRIGHT_STEP = 20,
    DARK_STEP = 40,
    CORNER = 60,    ///< the corner pieces' colour, plus their index 0..3
    TICK = 70,      ///< tick 6, and 71 the alternate tick
    SHADOWED = 99,  ///< what the drop-shadow table makes of every colour
    MENU_TEXTURE = 80, ///< the menu texture, one colour
};

/// The letters a picture of the screen shows for each palette index.
inline char letterOf(int c, int background)
{
    if (c == background)
        return '.';
    if (c >= TEXTURE_BASE && c < TEXTURE_BASE + 6)
        return char('a' + c - TEXTURE_BASE);
    if (c >= TEXTURE_BASE + BRIGHT_STEP && c < TEXTURE_BASE + BRIGHT_STEP + 6)
        return char('A' + c - TEXTURE_BASE - BRIGHT_STEP);
    if (c >= TEXTURE_BASE + DARK_STEP && c < TEXTURE_BASE + DARK_STEP + 6)
        return char('1' + c - TEXTURE_BASE - DARK_STEP);
    static const std::map<int, char> named = {{INK_BLACK, 'k'},     {INK_GREY, 'g'},  {INK_SLATE, 's'},
                                              {INK_TAN, 't'},       {INK_YELLOW, 'y'}, {INK_PALE_GREY, 'p'},
                                              {INK_WHITE, 'W'},     {CORNER, 'Q'},    {CORNER + 1, 'R'},
                                              {CORNER + 2, 'S'},    {CORNER + 3, 'T'}, {TICK, 'v'},
                                              {TICK + 1, 'o'},      {MENU_TEXTURE, 'm'}, {MENU_TEXTURE + BRIGHT_STEP, 'M'},
                                              {MENU_TEXTURE + DARK_STEP, 'n'}, {SHADOWED, '#'}};
    const auto it = named.find(c);
    return it == named.end() ? '?' : it->second;
}

class WidgetFixture : public UiHarness
{
protected:
    static void SetUpTestSuite()
    {
        mkdir("d", 0755);
        if (!fontRecordFor(TextContext{}) || !fontRecordFor(TextContext{})->built)
            initFonts(nullptr);
    }

    void SetUp() override
    {
        UiHarness::SetUp();
        installStock();
        setNamedColours();
        std::memcpy(savedTables, BRIGHTENING_TABLE, 256);
        std::memcpy(savedTables + 256, DARKENING_TABLE, 256);
        std::memcpy(savedTables + 512, DROP_SHADOW_TABLE, 256);
        for (int i = 0; i < 256; ++i)
        {
            ghostTable[i] = uint8_t(i + BRIGHT_STEP);
            shadowTable[i] = uint8_t(i + DARK_STEP);
            blackTable[i] = SHADOWED;
        }
        defaultPanelType = fortGumpType;
        defaultPanelFrame = 0;
    }

    void TearDown() override
    {
        std::memcpy(ghostTable, savedTables, 256);
        std::memcpy(shadowTable, savedTables + 256, 256);
        std::memcpy(blackTable, savedTables + 512, 256);
        defaultPanelType = 0;
        UiHarness::TearDown();
    }

    /// A click of the left button at a screen point, a frame each way.
    static void click(int px, int py)
    {
        press(px, py);
        frame(0);
        release(px, py);
        frame(0);
    }

    /// The screen area as rows of letters ('.' the background).
    static std::vector<std::string> picture(int left, int top, int w, int h)
    {
        std::vector<std::string> rows;
        for (int y = top; y < top + h; ++y)
        {
            std::string row;
            for (int x = left; x < left + w; ++x)
                row += letterOf(pixel(x, y), BACKGROUND);
            rows.push_back(row);
        }
        return rows;
    }

    /// Draws straight onto the screen's buffer, outside the renderer's frame.
    template <class Draw>
    static void drawNow(Draw draw)
    {
        lockDrawSurface();
        setClipRect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
        fillRect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, BACKGROUND);
        draw();
        unlockDrawSurface();
    }

    /// A frame from rows of palette indices (0 transparent) with its hot spot at (hx, hy).
    static std::pair<FrameHeader, std::vector<uint8_t>> frameFrom(const std::vector<std::vector<int>>& rows, int hx = 0,
                                                                  int hy = 0)
    {
        const int w = int(rows[0].size()), h = int(rows.size());
        Canvas c(w, h, 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                c.at(x, y) = uint8_t(rows[size_t(y)][size_t(x)]);
        const int size = rasterScanShape(&c.pane, 0, hx, hy, nullptr, 0);
        std::vector<uint8_t> table(size_t(size > 0 ? size : 0));
        rasterScanShape(&c.pane, 0, hx, hy, table.data(), table.size());
        FrameHeader f;
        f.w = int16_t(w), f.h = int16_t(h), f.hx = int16_t(hx), f.hy = int16_t(hy);
        return {f, table};
    }

private:
    void installStock()
    {
        static std::vector<uint8_t> block;
        if (block.empty())
        {
            const int a = TEXTURE_BASE;
            std::vector<std::pair<FrameHeader, std::vector<uint8_t>>> frames;
            // 0: a texture of period (3, 2): its last column and row repeat its first.
            frames.push_back(frameFrom({{a, a + 1, a + 2, a}, {a + 3, a + 4, a + 5, a + 3}, {a, a + 1, a + 2, a}}));
            // 1: the menu texture; 2: a texture one pixel wide.
            frames.push_back(frameFrom({{MENU_TEXTURE, MENU_TEXTURE}, {MENU_TEXTURE, MENU_TEXTURE}}));
            frames.push_back(frameFrom({{a}, {a}, {a}}));
            // 3..6: the corners, 3 x 3 around their centre; 7..14: the marks, 6 and 7 the
            // ticks, a single pixel at their centre.
            for (int i = 0; i < 4; ++i)
                frames.push_back(frameFrom({{CORNER + i, CORNER + i, CORNER + i},
                                            {CORNER + i, CORNER + i, CORNER + i},
                                            {CORNER + i, CORNER + i, CORNER + i}},
                                           1, 1));
            for (int i = 0; i < 8; ++i)
                frames.push_back(frameFrom({{i == 7 ? TICK + 1 : TICK}}, 0, 0));
            block = masterBlock(frames);
        }
        RiftType* t = getType(fortGumpType);
        t->shapes = block.data();
        t->shapesSize = block.size();
        t->numFrames = 15;
        t->firstFrameOf['A' - 'A'] = 0;
        t->frameCountOf['A' - 'A'] = 3;
        t->firstFrameOf['I' - 'A'] = 3;
        t->frameCountOf['I' - 'A'] = 4;
        t->firstFrameOf['L' - 'A'] = 7;
        t->frameCountOf['L' - 'A'] = 8;
    }

    static void setNamedColours()
    {
        for (LogPaletteEntry& e : logicalPalette)
            e = LogPaletteEntry{0, 0, 0, 0};
        auto set = [](int i, int r, int g, int b) { logicalPalette[i] = LogPaletteEntry{uint8_t(r), uint8_t(g), uint8_t(b), 0}; };
        set(INK_WHITE, 255, 255, 255);
        set(INK_GREY, 128, 128, 128);
        set(INK_SLATE, 55, 51, 54);
        set(INK_TAN, 181, 140, 111);
        set(INK_YELLOW, 255, 255, 22);
        set(INK_PALE_GREY, 219, 213, 203);
        computeNamedColors();
    }

    uint8_t savedTables[768];
};

} // namespace uitest
