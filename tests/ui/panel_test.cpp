/// @file Panels on the 8-bit buffer: texture copies on the screen grid, the faces, the
/// order and shades of the edges, coloured and stippled panels, framed panels with their
/// corners and the rectangle they mark dirty.
#include "widget_fixture.h"

#include "display/Renderer.h"

using namespace uitest;

namespace
{

// Draws panels into the 8-bit buffer, reads the pixels back as letters and compares them with rows
// written out by hand. Bare drawPanel calls run inside drawNow; the framed panel is placed under
// the root and shown by a full frame, and the remaining gumps are checked through their fields
// alone. In the expected rows a small letter is a plain texture pixel, a capital the same pixel
// lightened and a digit the same pixel darkened, so a, A and 1 share one spot of the texture.
class Panels : public WidgetFixture
{
protected:
    /// The fixture texture's letter at a screen point: period 3 across, 2 down.
    static char textureAt(int x, int y)
    {
        // (1, 1) gives 3 + 1, the letter e, and (20, 7) gives 3 + 2, the letter f. Coordinates
        // must not be negative, since % would then leave a negative remainder.
        return char('a' + (y % 2) * 3 + x % 3);
    }
};

TEST_F(Panels, CopiesLieOnTheScreenGridSoThatAdjoiningPanelsShowOnePattern)
{
    // Two faces side by side and one placed at an odd offset: every pixel is the
    // pattern of its screen position, not of its panel's corner.
    drawNow([] {
        drawPanel(1, 1, 8, 6, TF_TEXTURED, fortGumpType, 0);
        // Right and bottom are exclusive, so this panel starts at x 8 exactly where the first one
        // ends. A pattern counted from its own corner would restart with a here; the screen grid
        // gives f.
        drawPanel(8, 1, 13, 6, TF_TEXTURED, fortGumpType, 0);
        drawPanel(20, 7, 27, 12, TF_TEXTURED, fortGumpType, 0);
    });
    int wrong = 0;
    for (const GumpRect r : {GumpRect{1, 1, 13, 6}, GumpRect{20, 7, 27, 12}})
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                wrong += letterOf(pixel(x, y), BACKGROUND) != textureAt(x, y);
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(picture(0, 0, 14, 7), (std::vector<std::string>{
                                        "..............",
                                        ".efdefdefdefd.",
                                        ".bcabcabcabca.",
                                        ".efdefdefdefd.",
                                        ".bcabcabcabca.",
                                        ".efdefdefdefd.",
                                        "..............",
                                    }));
}

TEST_F(Panels, EdgesAreDrawnLeftRightTopBottomInTheirShades)
{
    // Strips are two pixels wide. In the raised case the row ABcabc12 is light at x 0 and 1 and
    // dark at x 6 and 7, while the top two rows are light to the end because the top strip is
    // drawn after the right one.
    struct Case
    {
        const char* what;
        uint32_t flags;
        std::vector<std::string> rows;
    } const cases[] = {
        {"raised: light left and top, dark right and bottom; later strips cover the corners",
         TF_RAISED_PANEL,
         {"ABCABCAB", "DEFDEFDE", "ABcabc12", "DEfdef45", "12312312", "45645645"}},
        {"sunken: the shades change places", TF_SUNKEN_PANEL,
         {"12312312", "45645645", "12cabcAB", "45fdefDE", "ABCABCAB", "DEFDEFDE"}},
        {"left and bottom only", TF_TEXTURED | TF_LEFT | TF_BOTTOM,
         {"ABcabcab", "DEfdefde", "ABcabcab", "DEfdefde", "12312312", "45645645"}},
        {"a darkened face", TF_TEXTURED | TF_DARKEN,
         {"12312312", "45645645", "12312312", "45645645", "12312312", "45645645"}},
        {"brightening wins over darkening", TF_TEXTURED | TF_DARKEN | TF_BRIGHTEN,
         {"ABCABCAB", "DEFDEFDE", "ABCABCAB", "DEFDEFDE", "ABCABCAB", "DEFDEFDE"}},
    };
    for (const Case& c : cases)
    {
        drawNow([&] { drawPanel(0, 0, 8, 6, c.flags, fortGumpType, 0); });
        EXPECT_EQ(picture(0, 0, 8, 6), c.rows) << c.what;
    }
}

TEST_F(Panels, ColouredAndFacelessPanelsGetOnePixelLines)
{
    // Here the right line comes after the top one, the reverse of the textured strips, so the
    // upper right corner is g and not W. The stippled rows expect background between the dots
    // although an earlier case filled the same rectangle, so each drawNow has to start from a
    // clean buffer.
    struct Case
    {
        const char* what;
        uint32_t flags;
        std::vector<std::string> rows;
    } const cases[] = {
        {"filled: white left and top, grey right and bottom, in that order", TF_FILL | TF_EDGES | INK_TAN,
         {"WWWWg", "Wtttg", "Wtttg", "ggggg"}},
        {"sunken changes nothing on lines", TF_FILL | TF_EDGES | TF_SUNKEN | INK_TAN,
         {"WWWWg", "Wtttg", "Wtttg", "ggggg"}},
        {"stippled: the pixels whose x + y is odd", TF_STIPPLE | INK_TAN, {".t.t.", "t.t.t", ".t.t.", "t.t.t"}},
        {"stipple wins over fill and texture", TF_STIPPLE | TF_FILL | TF_TEXTURED | INK_TAN,
         {".t.t.", "t.t.t", ".t.t.", "t.t.t"}},
        {"no face: only the lines", TF_TOP | TF_RIGHT, {"WWWWg", "....g", "....g", "....g"}},
    };
    for (const Case& c : cases)
    {
        drawNow([&] { drawPanel(0, 0, 5, 4, c.flags, fortGumpType, 0); });
        EXPECT_EQ(picture(0, 0, 5, 4), c.rows) << c.what;
    }
    // Stipples that touch continue one checkerboard.
    drawNow([] {
        drawPanel(0, 0, 3, 2, TF_STIPPLE | INK_TAN, 0, 0);
        // (3, 0) has an odd sum on the screen and gets ink; counted from this panel's own corner
        // it would be even and stay empty.
        drawPanel(3, 0, 6, 2, TF_STIPPLE | INK_TAN, 0, 0);
    });
    EXPECT_EQ(picture(0, 0, 6, 2), (std::vector<std::string>{".t.t.t", "t.t.t."}));
}

TEST_F(Panels, ATextureWithoutSizeDrawsNothingEdgesIncluded)
{
    struct Case
    {
        const char* what;
        int type, frame;
    } const cases[] = {
        {"a frame one pixel wide", fortGumpType, 2},
        {"no texture type", 0, 0},
        {"a frame past the last", fortGumpType, 99},
    };
    for (const Case& c : cases)
    {
        drawNow([&] { drawPanel(0, 0, 8, 6, TF_RAISED_PANEL, c.type, c.frame); });
        EXPECT_EQ(picture(0, 0, 8, 6), std::vector<std::string>(6, "........")) << c.what;
    }
    // A panel gump built before the defaults are set carries no texture at all.
    defaultPanelType = 0;
    // The type is taken from defaultPanelType while the gump is being built, so the 0 set above
    // has to come first.
    FramedGump early(20, 20);
    EXPECT_EQ(early.textureType, 0);
    EXPECT_EQ(early.textureW, 0);
}

TEST_F(Panels, AFramedPanelPutsItsCornersOverItsCornersAndMarksThemDirty)
{
    auto* framed = new FramedGump(8, 6);
    EXPECT_EQ(framed->gumpType, GUMP_TYPE_FRAMED);
    EXPECT_EQ(framed->panelFlags, TF_RAISED_PANEL);
    theRenderer->dirtyCount = 0;
    framed->place(10, 10, rootGump);
    // Stops the test before dirtyCount - 1 can become the index -1.
    ASSERT_GE(theRenderer->dirtyCount, 1);
    const DirtyRect& d = theRenderer->dirty[theRenderer->dirtyCount - 1];
    EXPECT_EQ((std::vector<int>{d.left, d.top, d.right, d.bottom}), (std::vector<int>{9, 9, 21, 19}))
        << "1 pixel left and above, 3 right and below";
    fullFrame();
    // The panel covers x 10 to 17 and y 10 to 15. Each corner is 3 by 3, and the lower right one
    // ends at x 19 and y 17, inside the marked rectangle.
    EXPECT_EQ(picture(9, 9, 11, 9), (std::vector<std::string>{
                                        "QQQ.....RRR",
                                        "QQQABCABRRR",
                                        "QQQDEFDERRR",
                                        ".BCabca23..",
                                        ".EFdefd56..",
                                        ".23123123..",
                                        "TTT45645SSS",
                                        "TTT.....SSS",
                                        "TTT.....SSS",
                                    }));
}

TEST_F(Panels, SetTextureMakesTheFaceTexturedAndKeepsTheTypeWhenGivenNone)
{
    TextureGump panel(8, 6, TF_FILL | TF_EDGES | INK_TAN, GF_SHOWN, fortGumpType, 1);
    EXPECT_EQ(panel.gumpType, GUMP_TYPE_TEXTURE);
    EXPECT_EQ(panel.textureW, 2);
    // Type 0 keeps the type in use, while frame 0 does replace frame 1, so the width goes from 2
    // to 4. Only the fill flag gives way; edges and ink stay.
    panel.setTexture(0, 0);
    EXPECT_EQ(panel.panelFlags, TF_TEXTURED | TF_EDGES | INK_TAN);
    EXPECT_EQ(panel.textureType, fortGumpType);
    EXPECT_EQ(panel.textureW, 4);
    EXPECT_EQ(panel.textureH, 3);

    TextureGump bare(8, 6, TF_FILL, GF_SHOWN, 0, 0);
    const int before = reports();
    bare.setTexture(0, 1);
    EXPECT_EQ(reports(), before + 1) << "no type in use and none given";
}

} // namespace
