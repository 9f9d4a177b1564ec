/// @file The 18 pointer pictures (32 x 32, white with a black rim and gold marks) and
/// their shape table: frame 0 empty, frame n image n with its hot spot as origin.
#include "tools/datagen/pointerArt.h"

#include "display/pointer.h"
#include "tools/datagen/flatArt.h"
#include "tools/datagen/palette.h"
#include "tools/shape_encoder/ShapeEncoder.h"

namespace datagen {
namespace {

/// White is the highlight index: the palette's own white, 255, is the transparent colour.
struct Ink
{
    uint8_t black, white, gold, red, green, blue;
};

// Looks the colours up in the base palette, so the inks follow the layout if its numbering
// changes.
Ink inks()
{
    const Palette& p = basePalette();
    return {uint8_t(nearestIndex(p, {0, 0, 0})),      HIGHLIGHT_INDEX,
            uint8_t(nearestIndex(p, {240, 196, 60})), uint8_t(nearestIndex(p, {210, 30, 30})),
            uint8_t(nearestIndex(p, {40, 190, 60})),  uint8_t(nearestIndex(p, {70, 120, 230}))};
}

// The tip is at (1, 1), which is also the hot spot of images 1 and 6, the two that use this shape.
void arrow(Bitmap& b, uint8_t c)
{
    b.polygon({{1, 1}, {1, 21}, {6, 16}, {10, 25}, {13, 24}, {9, 15}, {16, 15}}, c);
}

// The points describe the horizontal arrow. Swapping x and y mirrors it on the diagonal, and since
// it is centred on (16, 16) the vertical one keeps the same hot spot.
void doubleArrow(Bitmap& b, bool vertical, uint8_t c)
{
    std::vector<Point> pts = {{3, 16}, {10, 9}, {10, 13}, {22, 13}, {22, 9}, {29, 16},
                              {22, 23}, {22, 19}, {10, 19}, {10, 23}};
    if (vertical)
        for (Point& p : pts) std::swap(p.x, p.y);
    b.polygon(pts, c);
}

void hand(Bitmap& b, uint8_t c, bool pointing)
{
    b.rect(9, 14, 24, 27, c);               // palm
    b.disc(16.5, 26, 7.5, c);
    // The raised finger starts at y = 2 around x = 12, matching the hot spot (12, 3) of image 16.
    // The open hand has four short fingers instead, one every 4 pixels.
    if (pointing)
        b.rect(10, 2, 14, 16, c);           // index finger up
    else
        for (int f = 0; f < 4; ++f) b.rect(9 + 4 * f, 10, 12 + 4 * f, 15, c);
    b.polygon({{9, 17}, {4, 13}, {3, 15}, {9, 22}}, c); // thumb
}

// Shapes are painted in order, later ones over earlier ones, so the marks must follow the hand or
// arrow they sit on. An unknown number paints nothing.
void draw(int image, Bitmap& b, const Ink& k)
{
    switch (image)
    {
    case 1: arrow(b, k.white); break;
    case 2:
        hand(b, k.white, false);
        b.rect(12, 17, 21, 24, k.gold);
        break;
    case 3:
        hand(b, k.white, false);
        b.rect(12, 17, 21, 24, k.gold);
        b.rect(22, 1, 25, 10, k.green);
        b.rect(19, 4, 28, 7, k.green);
        break;
    case 4: doubleArrow(b, false, k.white); break;
    case 5: doubleArrow(b, true, k.white); break;
    case 6:
        arrow(b, k.white);
        b.rect(17, 17, 28, 27, k.gold);
        break;
    case 7:
        b.ring(16, 16, 11, 3, k.red);
        b.rect(15, 1, 18, 12, k.white);
        b.rect(15, 21, 18, 32, k.white);
        b.rect(1, 15, 12, 18, k.white);
        b.rect(21, 15, 32, 18, k.white);
        b.rect(15, 15, 18, 18, k.red);
        break;
    case 8:
        doubleArrow(b, false, k.white);
        doubleArrow(b, true, k.white);
        break;
    case 9:
        b.line(3, 3, 22, 22, 4, k.white);
        b.line(17, 25, 25, 17, 3, k.gold);
        b.line(23, 23, 28, 28, 3, k.gold);
        break;
    case 10:
        b.polygon({{6, 4}, {26, 4}, {26, 16}, {16, 29}, {6, 16}}, k.blue);
        b.polygon({{10, 8}, {22, 8}, {22, 15}, {16, 24}, {10, 15}}, k.white);
        break;
    case 11:
        b.ring(16, 16, 12, 4, k.white);
        // Painting with the transparent index cuts the upper right quarter out of the ring. It has
        // to come after the ring and before the arrow head, which partly lies in the same area.
        b.rect(16, 2, 30, 16, TRANSPARENT_INDEX); // gap
        b.polygon({{16, 0}, {24, 8}, {16, 16}}, k.white);
        break;
    case 12:
        // Radii 13, 9 and 5, coloured blue, gold, blue.
        for (int r = 0; r < 3; ++r) b.ring(16, 16, 13 - 4 * r, 2, r % 2 ? k.gold : k.blue);
        b.disc(16, 16, 2, k.white);
        break;
    case 13:
        b.polygon({{16, 2}, {25, 16}, {23, 26}, {16, 30}, {9, 26}, {7, 16}}, k.red);
        b.polygon({{16, 12}, {21, 21}, {16, 28}, {11, 21}}, k.gold);
        break;
    case 14:
        b.line(5, 5, 22, 22, 3, k.gold);
        b.polygon({{1, 8}, {8, 1}, {14, 7}, {7, 14}}, k.white);
        break;
    case 15:
        b.rect(14, 6, 18, 26, k.white);
        b.polygon({{8, 9}, {16, 1}, {24, 9}}, k.white);
        b.polygon({{8, 23}, {16, 31}, {24, 23}}, k.white);
        break;
    case 16: hand(b, k.white, true); break;
    case 17:
        b.ring(16, 16, 13, 4, k.red);
        b.line(7, 7, 25, 25, 4, k.red);
        break;
    case 18:
        b.rect(8, 2, 25, 5, k.gold);
        b.rect(8, 27, 25, 30, k.gold);
        b.polygon({{10, 5}, {23, 5}, {17, 16}, {23, 27}, {10, 27}, {16, 16}}, k.white);
        b.polygon({{12, 22}, {21, 22}, {23, 27}, {10, 27}}, k.gold);
        break;
    default: break;
    }
}

} // namespace

// Indexed by image number, so a shape that is moved in draw() needs its entry here changed as
// well. Image 13, for example, points with its lower end, at (16, 28).
const PointerHotSpot POINTER_HOT_SPOTS[NUM_POINTER_IMAGES + 1] = {
    {0, 0},   {1, 1},   {16, 16}, {16, 16}, {16, 16}, {16, 16}, {1, 1},   {16, 16}, {16, 16}, {3, 3},
    {16, 16}, {16, 16}, {16, 16}, {16, 28}, {2, 2},   {16, 16}, {12, 3},  {16, 16}, {16, 16},
};

std::vector<uint8_t> pointerPicture(int image)
{
    // An image number outside the valid range answers this blank picture at full size, so the
    // caller still gets 32 x 32 pixels.
    Bitmap b(POINTER_SIZE, POINTER_SIZE, TRANSPARENT_INDEX);
    if (image < 1 || image > NUM_POINTER_IMAGES) return b.px;
    const Ink k = inks();
    draw(image, b, k);
    // Runs last, because the rim has to go around the finished outline, including any gap cut into
    // it.
    b.rim(TRANSPARENT_INDEX, k.black);
    return b.px;
}

std::vector<uint8_t> buildPointerTable()
{
    ShapeTableWriter table(false);
    // Image 0 is never drawn; its directory entry shares the bytes of image 1.
    table.add({});
    // Starts at 1 after the empty entry added above, which keeps the frame number equal to the
    // image number.
    for (int image = 1; image <= NUM_POINTER_IMAGES; ++image)
    {
        // The picture descriptor below holds a bare pointer into this vector, so it must stay
        // alive until encodeShape() has returned.
        const std::vector<uint8_t> px = pointerPicture(image);
        ShapePicture pic{px.data(), POINTER_SIZE, POINTER_SIZE, POINTER_SIZE, TRANSPARENT_INDEX,
                         POINTER_HOT_SPOTS[image].x, POINTER_HOT_SPOTS[image].y};
        table.add(encodeShape(pic));
    }
    return table.bytes();
}

} // namespace datagen
