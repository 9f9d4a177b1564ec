/// @file The pointer pictures and the pointer's state: image, nested visibility, the
/// software pointer's rectangle and the system pointers made from the pictures.
#include "display/pointer.h"

#include "core/BaseFile.h"
#include "display/Renderer.h"
#include "display/Raster.h"
#include "display/Screen.h"
#include "display/ShapeTable.h"
#include "display/VFXDraw.h"
#include "display/palette.h"
#include "platform/sdl_cursor.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

// Turns the frames of the pointer shape file into 32 x 32 pictures and shows one of them in either
// of two ways. In the system mode cursorFor makes a platform cursor on demand and keeps it until
// the palette changes; in the software mode a rebuilt shape table is drawn at a rectangle that
// follows the mouse. Both ways share one state with the current image and the hide count.
// initPointerShapes must run before anything is drawn, and the mode flag is read again at each
// use.
const int pointerResourceIds[NUM_POINTER_IMAGES + 1] = {0,   113, 110, 111, 108, 107, 109, 115, 116, 131,
                                                        117, 130, 129, 132, 133, 134, 136, 141, 148};

namespace
{

// One more than the images, so that an image number indexes the arrays directly; slot 0 keeps an
// empty picture with hot spot (0, 0).
constexpr int NUM_FRAMES = NUM_POINTER_IMAGES + 1;
constexpr int CANVAS = POINTER_SIZE * POINTER_SIZE;

/// One picture on its 32 x 32 canvas: the pixels, which of them are drawn, the hot spot.
struct Picture
{
    std::array<uint8_t, CANVAS> pixels{};
    std::array<bool, CANVAS> opaque{};
    int hotX = 0, hotY = 0;
    bool empty() const { return std::none_of(opaque.begin(), opaque.end(), [](bool b) { return b; }); }
};

struct PointerState
{
    bool built = false;
    // Set only by resetPointer in the software mode; while true, drawSoftwarePointer draws
    // nothing.
    bool arrowShown = false;
    // The pointer shows at 0 or below. Extra shows are remembered: at -2 it takes three hides to
    // make it vanish.
    int hideCount = 0;
    // 0 means that no image has been chosen yet.
    int image = 0;
    // Right and bottom are exclusive, so the width is right - left.
    int left = 0, top = 0, right = POINTER_SIZE, bottom = POINTER_SIZE;
    int mouseX = 0, mouseY = 0;
    std::vector<uint8_t> table;
    std::array<Picture, NUM_FRAMES> pictures;
    // Owned here and made on demand; null means not made yet.
    std::array<PlatformCursor*, NUM_FRAMES> cursors{};
    // The palette version each cursor was coloured with; a different current version makes
    // cursorFor replace it.
    std::array<int, NUM_FRAMES> cursorPalette{};
};
PointerState state;

bool softwareMouse()
{
    return (screenModeFlags & SM_SOFTWARE_MOUSE) != 0;
}

/// Frame n of a validated table drawn on a canvas with its hot spot inside it: drawn
/// twice over different backgrounds, a pixel is the picture's where both agree.
Picture pictureFromFrame(const uint8_t* table, int n)
{
    Picture p;
    const uint8_t* shape = table ? shapeAt(table, n) : nullptr;
    if (!shape)
        return p;
    const ShapeHeader h = readShapeHeader(shape);
    // The origin may lie outside the canvas, so an originX of 40 becomes 31.
    p.hotX = std::clamp<int>(h.originX, 0, POINTER_SIZE - 1);
    p.hotY = std::clamp<int>(h.originY, 0, POINTER_SIZE - 1);
    std::array<uint8_t, CANVAS> other{};
    std::fill(p.pixels.begin(), p.pixels.end(), uint8_t(0));
    // The backgrounds must differ. An undrawn pixel reads 0 on one canvas and 1 on the other,
    // while a drawn pixel of colour 0 reads 0 on both and so counts as opaque.
    std::fill(other.begin(), other.end(), uint8_t(1));
    for (uint8_t* canvas : {p.pixels.data(), other.data()})
    {
        // The window and pane take the last coordinate, not the size, hence 31 for 32 pixels.
        RasterWindow window{canvas, POINTER_SIZE - 1, POINTER_SIZE - 1, 1, 1};
        const RasterPane pane{&window, 0, 0, POINTER_SIZE - 1, POINTER_SIZE - 1};
        rasterDrawShape(&pane, table, n, p.hotX, p.hotY);
    }
    for (int i = 0; i < CANVAS; ++i)
        p.opaque[size_t(i)] = p.pixels[size_t(i)] == other[size_t(i)];
    return p;
}

/// A colour the picture does not use, for its transparent pixels (103 when free).
int unusedColour(const Picture& p)
{
    std::array<bool, 256> used{};
    for (int i = 0; i < CANVAS; ++i)
        if (p.opaque[size_t(i)])
            used[p.pixels[size_t(i)]] = true;
    if (!used[103])
        return 103;
    // With 103 taken, the lowest free index is used: if 0 and 1 are drawn too, the answer is 2.
    for (int c = 0; c < 256; ++c)
        if (!used[size_t(c)])
            return c;
    return 103;
}

/// The table of the pictures: marker, 19 directory entries, then each frame.
std::vector<uint8_t> buildTable()
{
    std::vector<uint8_t> table(SHAPE_DIRECTORY_START + SHAPE_DIRECTORY_ENTRY * NUM_FRAMES, 0);
    std::memcpy(table.data(), SHAPE_TABLE_MARKER, 4);
    shapePutI32(table.data() + 4, NUM_FRAMES);
    for (int n = 0; n < NUM_FRAMES; ++n)
    {
        const Picture& p = state.pictures[size_t(n)];
        // Chosen per picture, so that no drawn pixel has the value that marks transparency.
        const int transparent = unusedColour(p);
        std::array<uint8_t, CANVAS> canvas;
        for (int i = 0; i < CANVAS; ++i)
            canvas[size_t(i)] = p.opaque[size_t(i)] ? p.pixels[size_t(i)] : uint8_t(transparent);
        int size = 0;
        const uint8_t* frame = compressToShape(canvas.data(), POINTER_SIZE, POINTER_SIZE, 0, 0, POINTER_SIZE,
                                               POINTER_SIZE, p.hotX, p.hotY, transparent, &size, true);
        // The offset is the table's size before the frame is appended, so this comes before the
        // insert. table.data() is fetched anew each time because an insert can move the buffer. A
        // frame that yields no bytes shares its offset with the next one.
        shapePutI32(table.data() + SHAPE_DIRECTORY_START + SHAPE_DIRECTORY_ENTRY * n, int32_t(table.size()));
        if (frame && size > 0)
            table.insert(table.end(), frame, frame + size);
    }
    return table;
}

void loadPictures()
{
    // Emptying the pictures first means that a missing or rejected file leaves none from an
    // earlier load.
    for (Picture& p : state.pictures)
        p = Picture{};
    int64_t size = 0;
    char* data = loadWholeFile(POINTER_SHAPES_FILE, true, &size);
    if (!data)
        return;
    const auto* table = reinterpret_cast<const uint8_t*>(data);
    if (validateShapeTable(table, size_t(size), false, POINTER_SHAPES_FILE))
        for (int n = 1; n < NUM_FRAMES; ++n)
            state.pictures[size_t(n)] = pictureFromFrame(table, n);
    std::free(data);
}

void freeCursors()
{
    for (PlatformCursor*& c : state.cursors)
    {
        platformFreeCursor(c);
        // Cleared so that cursorFor makes a new cursor instead of returning a freed one.
        c = nullptr;
    }
}

/// The system pointer of an image in the colours now shown; null for the desktop's arrow.
PlatformCursor* cursorFor(int image)
{
    // Image 0 and numbers out of range fall back to the plain pointer here, whereas pointerHotSpot
    // and pointerArgb fall back to the empty slot 0.
    if (image < 1 || image >= NUM_FRAMES)
        image = 1;
    const Picture& p = state.pictures[size_t(image)];
    if (p.empty())
        return nullptr;
    // A reference to the slot, so the assignment below also stores the new cursor for later calls.
    PlatformCursor*& c = state.cursors[size_t(image)];
    if (c && state.cursorPalette[size_t(image)] == paletteVersion())
        return c;
    platformFreeCursor(c);
    std::array<uint32_t, CANVAS> argb{};
    pointerArgb(image, argb.data());
    c = platformCreateCursor(argb.data(), POINTER_SIZE, POINTER_SIZE, p.hotX, p.hotY);
    state.cursorPalette[size_t(image)] = paletteVersion();
    return c;
}

void invalidatePointerRect()
{
    invalidateRect(state.left, state.top, state.right - state.left, state.bottom - state.top, 0);
}

/// The rectangle follows the mouse with the current image's hot spot.
void placeSoftwarePointer()
{
    // Marks the old place before moving and the new one after; without the first, the old picture
    // would stay on the screen. With the mouse at (100, 50) and hot spot (4, 2), the rectangle
    // becomes 96, 48, 128, 80.
    invalidatePointerRect();
    int hx = 0, hy = 0;
    pointerHotSpot(state.image, hx, hy);
    const int w = state.right - state.left, h = state.bottom - state.top;
    state.left = state.mouseX - hx;
    state.top = state.mouseY - hy;
    state.right = state.left + w;
    state.bottom = state.top + h;
    invalidatePointerRect();
}

} // namespace

void initPointerShapes()
{
    // Cursors made from earlier pictures go first. The table is built from the loaded pictures,
    // and the refresh at the end does nothing unless built is set. The image and the hide count
    // survive a second call.
    freeCursors();
    state.built = true;
    loadPictures();
    state.table = buildTable();
    state.left = state.top = 0;
    state.right = state.bottom = POINTER_SIZE;
    refreshPointerColours();
}

void freePointerShapes()
{
    // Must precede the reset, which would otherwise drop the only pointers to the cursors.
    freeCursors();
    state = PointerState{};
}

void showPointer(bool show)
{
    state.hideCount += show ? -1 : 1;
    // In the software mode the system pointer stays hidden here, and drawSoftwarePointer checks
    // the hide count itself.
    platformShowCursor(!softwareMouse() && state.hideCount <= 0);
}

void resetPointerShow()
{
    // Discards any nesting: whatever the count was, it ends at 0.
    state.hideCount = 1;
    showPointer(true);
}

void setPointerShape(int image)
{
    if (image == state.image)
        return;
    state.image = image;
    if (softwareMouse())
        placeSoftwarePointer();
    else
        platformSetCursor(cursorFor(image));
}

void resetPointer(bool hideArrow)
{
    if (!softwareMouse())
    {
        // Zeroed because setPointerShape returns early for an unchanged image; this way the cursor
        // is sent to the platform even if image 1 was current.
        state.image = 0;
        setPointerShape(1);
        return;
    }
    state.arrowShown = !hideArrow;
    if (state.arrowShown)
    {
        platformSetCursor(nullptr);
        platformShowCursor(true);
    }
    else
    {
        platformShowCursor(false);
    }
}

void moveSoftwarePointer(int x, int y)
{
    // Recorded in both modes, so the position is known if the software mode is switched on later.
    state.mouseX = x;
    state.mouseY = y;
    if (softwareMouse())
        placeSoftwarePointer();
}

void drawSoftwarePointer()
{
    if (!state.built || state.arrowShown || state.hideCount > 0 || !softwareMouse())
        return;
    if (state.image == 0)
        state.image = 1;
    int hx = 0, hy = 0;
    pointerHotSpot(state.image, hx, hy);
    // Starts from the rectangle's corner, so the drawing matches the area that gets invalidated;
    // after placeSoftwarePointer the sum is the mouse position.
    drawShape(state.table.data(), state.image, state.left + hx, state.top + hy);
}

void refreshPointerColours()
{
    // The software pointer needs no refresh, since its table holds palette indices. Cursors of
    // other images are renewed when cursorFor next meets them.
    if (state.built && !softwareMouse() && state.image > 0)
        platformSetCursor(cursorFor(state.image));
}

bool pointerArgb(int image, uint32_t* argb)
{
    const Picture& p = state.pictures[size_t(image >= 0 && image < NUM_FRAMES ? image : 0)];
    uint8_t quads[256 * 4];
    getPaletteEntries(0, 256, quads);
    for (int i = 0; i < CANVAS; ++i)
    {
        const uint8_t* q = quads + 4 * p.pixels[size_t(i)];
        // Palette entries hold blue, green, red in that order: bytes 0x10, 0x20, 0x30 give
        // 0xFF302010. The full alpha keeps drawn black apart from the transparent 0.
        argb[i] = p.opaque[size_t(i)] ? 0xFF000000u | uint32_t(q[2]) << 16 | uint32_t(q[1]) << 8 | q[0] : 0;
    }
    return !p.empty();
}

int pointerImage()
{
    return state.image;
}

int pointerHideCount()
{
    return state.hideCount;
}

bool pointerArrowShown()
{
    return state.arrowShown;
}

void softwarePointerRect(int& left, int& top, int& right, int& bottom)
{
    left = state.left;
    top = state.top;
    right = state.right;
    bottom = state.bottom;
}

const uint8_t* pointerShapes()
{
    // The pointer holds until the next initPointerShapes or freePointerShapes.
    return state.built ? state.table.data() : nullptr;
}

void pointerHotSpot(int image, int& x, int& y)
{
    const Picture& p = state.pictures[size_t(image >= 0 && image < NUM_FRAMES ? image : 0)];
    x = p.hotX;
    y = p.hotY;
}
