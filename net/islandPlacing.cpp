/// @file The island placing dialog: the fort's territory map, the palette of 21 islands
/// made from random tags, dragging an island over the map (snapped to its cells and
/// tinted where it cannot go) and dropping it, which builds it into the fort.
#include "net/islandPlacing.h"

#include "core/commands.h"
#include "core/fortIdentity.h"
#include "core/mxassert.h"
#include "core/state.h"
#include "core/xlat.h"
#include "display/Screen.h"
#include "display/VFXDraw.h"
#include "display/palette.h"
#include "display/playerColors.h"
#include "net/ClientBoard.h"
#include "net/Player.h"
#include "ui/ButtonGump.h"
#include "ui/StyleText.h"
#include "ui/TextureGump.h"
#include "ui/ui.h"
#include "world/islandList.h"
#include "world/islandbuilder.h"
#include "world/template.h"

#include <algorithm>
#include <cstdlib>

namespace
{

// The dialog is kept by handle and looked up on each use, so no pointer is left behind when it is
// killed.
int openHandle = 0;
int placedIslands = 0;

constexpr int DIALOG_W = 432, DIALOG_H = 412;
constexpr int DIALOG_DEPTH = -80;
constexpr int DRAG_DEPTH = -100;
constexpr int PALETTE_COLUMNS = 4;

/// A picture of a terrain image (the image's pixels are taken).
Image pictureOf(TerrainImage t)
{
    Image out;
    // The pixels belong to the image once compress succeeds; after a failure they are still this
    // function's to free. Callers test shape to see whether there is a picture.
    if (t.pixels && !out.compress(t.pixels, t.width, t.height, true))
        std::free(t.pixels);
    return out;
}

IslandPlacingGump* openDialog()
{
    return dynamic_cast<IslandPlacingGump*>(findGump(openHandle));
}

} // namespace

// --- a picture -----------------------------------------------------------------------------------

IslandPictureGump::IslandPictureGump(const Image& picture)
    : Gump(GUMP_TYPE_ISLAND_PICTURE, float(picture.width + 1), float(picture.height + 1), GF_SHOWN), image(picture)
{
    MX_ASSERT_TEXT(image.shape != nullptr, "_image != NULL");
}

// Reads width and height, so a caller that resizes the gump must do so before placing it. The
// larger of the two ratios sets one scale for both axes, and small pictures are not enlarged: a
// 100 x 50 picture in a 50 x 40 cell has ratios 2 and 1.25, so it is drawn at 0.5 as 50 x 25.
void IslandPictureGump::place(float px, float py, Gump* newParent, int placeFlags)
{
    pictureScale = 1.0f;
    if (image.width > width || image.height > height)
        pictureScale = 1.0f / std::max(image.width / std::max(width, 1.0f), image.height / std::max(height, 1.0f));
    Gump::place(px, py, newParent, placeFlags);
}

void IslandPictureGump::paint()
{
    if (!image.shape)
        return;
    int sx = 0, sy = 0;
    screenPos(sx, sy);
    // The picture's hot spot is its bottom-right pixel.
    if (pictureScale == 1.0f)
    {
        const int x = sx + image.width - 1, y = sy + image.height - 1;
        // The red tint exists for unscaled pictures only. That suffices for the dragged island,
        // which keeps its constructor size, one pixel larger than the picture, and so is placed at
        // scale 1.
        if (invalid)
        {
            setTranslationTable(redTable);
            drawShapeTranslated(image.shape, 0, x, y);
        }
        else
            drawShape(image.shape, 0, x, y);
        return;
    }
    // The scale in 16.16 fixed point: 0.5 becomes 32768.
    const auto scale = static_cast<int32_t>(pictureScale * 65536.0f);
    drawShapeScaled(image.shape, 0, sx + static_cast<int>(image.width * pictureScale) - 1,
                    sy + static_cast<int>(image.height * pictureScale) - 1, 0, scale, scale);
}

// --- the palette ---------------------------------------------------------------------------------

ImageListGump::ImageListGump(float w, float h, int columnCount)
    : Gump(GUMP_TYPE_IMAGE_LIST, w, h, GF_SHOWN | GF_MOUSE), columns(columnCount)
{
}

// The new gump gets its size and parent from layout(), which places all entries again because the
// number of rows may have changed. A full list or a picture without a shape is refused, so an
// entry's index can differ from the value stored with it.
bool ImageListGump::add(const Image& picture, int v)
{
    if (numEntries >= IML_MAX_SLOTS || !picture.shape)
        return false;
    pictures[numEntries] = new IslandPictureGump(picture);
    values[numEntries] = v;
    ++numEntries;
    layout();
    return true;
}

void ImageListGump::remove(int index)
{
    if (!MX_ASSERT_TEXT(index >= 0 && index < IML_MAX_SLOTS, "index >= 0 && index < IML_MAX_SLOTS") ||
        index >= numEntries)
        return;
    // Killed before the shift below, which overwrites the pointer to it. The entries stay packed
    // from 0 to numEntries - 1.
    pictures[index]->kill();
    for (int i = index; i + 1 < numEntries; ++i)
    {
        pictures[i] = pictures[i + 1];
        values[i] = values[i + 1];
    }
    --numEntries;
    pictures[numEntries] = nullptr;
    // The selection stays on the same picture: with 5 selected, removing 2 makes it 4, and
    // removing 5 itself clears it.
    if (selectedIndex == index)
        selectedIndex = -1;
    else if (selectedIndex > index)
        --selectedIndex;
    layout();
}

// An index outside the list gives 0, which is also a valid value, so callers must pass an index
// they know to be good.
int ImageListGump::value(int index) const
{
    return index >= 0 && index < numEntries ? values[index] : 0;
}

// The pointer leads into the entry's gump and must not be kept past the entry's removal.
const Image* ImageListGump::image(int index) const
{
    return index >= 0 && index < numEntries ? &pictures[index]->image : nullptr;
}

void ImageListGump::select(int index)
{
    selectedIndex = index >= 0 && index < numEntries ? index : -1;
    invalidate();
}

void ImageListGump::layout()
{
    // An empty list has no cells, and the divisions below would be by zero.
    if (numEntries == 0)
        return;
    if (columns < 1)
    {
        cellW = width / numEntries;
        cellH = std::min(height, cellW);
    }
    else
    {
        cellW = width / columns;
        // Rows are rounded up: 21 pictures in 4 columns take 5 full rows and one more for the last
        // picture, 6 in all.
        const int rows = numEntries / columns + (numEntries % columns ? 1 : 0);
        cellH = height / rows;
    }
    const int perRow = columns < 1 ? numEntries : columns;
    for (int i = 0; i < numEntries; ++i)
    {
        IslandPictureGump* g = pictures[i];
        voidIfPlaced(g);
        // The size is set before placing because the picture works out its scale in place().
        g->setSize(cellW, cellH);
        g->place(static_cast<float>(i % perRow) * cellW, static_cast<float>(i / perRow) * cellH, this,
                 PLACE_NO_CLAMP);
    }
    invalidate();
}

void ImageListGump::place(float px, float py, Gump* newParent, int placeFlags)
{
    Gump::place(px, py, newParent, placeFlags);
    // The cells follow from the list's own size, so a new size given by setSize reaches the
    // pictures at the next place().
    layout();
}

void ImageListGump::paint()
{
    if (selectedIndex < 0 || selectedIndex >= numEntries)
        return;
    const GumpRect r = pictures[selectedIndex]->screenRect();
    fillRectStippled(r.left, r.top, r.right, r.bottom, colorWhite);
}

int ImageListGump::handleEvent(const InputEvent& event, int px, int py)
{
    const int32_t code = event.code & EVENT_WITHOUT_MODIFIERS;
    if (code != IE_LEFT_BUTTON || (event.code & IE_RELEASE) || numEntries == 0 || cellW <= 0 || cellH <= 0)
        return Gump::handleEvent(event, px, py);
    const GumpPoint at = screenToLocal(float(px), float(py));
    const int perRow = columns < 1 ? numEntries : columns;
    // Row times row length plus column: with cells of 50 x 30 in 4 columns, a click at (120, 70)
    // is row 2, column 2, index 10. The casts round towards zero, so the signs of at.x and at.y
    // are tested separately below.
    const int index = static_cast<int>(at.y / cellH) * perRow + static_cast<int>(at.x / cellW);
    if (at.x < 0 || at.y < 0 || index >= numEntries)
        return 1;
    // A click on the selected picture deselects it. The command carries the picture's index and 1
    // for selected or 0 for deselected; the dialog starts a drag on 1 alone.
    select(index == selectedIndex ? -1 : index);
    passEventUp(cmdImageSlotClicked, index, selectedIndex == index ? 1 : 0);
    return 1;
}

// --- the dialog ----------------------------------------------------------------------------------

IslandPlacingGump::IslandPlacingGump() : Gump(GUMP_TYPE_ISLAND_PLACING, DIALOG_W, DIALOG_H, GF_SHOWN | GF_MOUSE | GF_COMMANDS)
{
    // The children get provisional sizes and positions here; IslandPlacingGump::place lays them
    // out. The title and the button are fitted to their text now because place() reads their
    // sizes.
    auto* frame = new FramedGump(width, height);
    frame->place(0, 0, this, PLACE_NO_CLAMP);
    auto* heading = new StyleLabelGump(10, 10, 3, colorWhite);
    heading->addStyledText(translateText("Утсановите Остров\n"));
    heading->fitToText(0, 0);
    title = heading;
    title->place(0, 0, this, PLACE_NO_CLAMP);
    mapFrame = new TextureGump(10, 10, TF_SUNKEN_PANEL, GF_SHOWN, defaultPanelType, defaultPanelFrame);
    mapFrame->place(0, 0, this, PLACE_NO_CLAMP);
    palette = new ImageListGump(10, 10, PALETTE_COLUMNS);
    palette->place(0, 0, this, PLACE_NO_CLAMP);
    if (Gump* page = findGump(openTellHtml("PlacingIslands")))
    {
        help = page;
        help->place(0, 0, this, PLACE_NO_CLAMP);
    }
    dismiss = new TextButtonGump(10, 10, translateText("Dismiss"), 0, nullptr);
    dismiss->fitToLabel();
    dismiss->place(0, 0, this, PLACE_NO_CLAMP);
    // Rebuilding is done in idle(), so without this a wanted rebuild would not happen.
    setIdling(true);
}

IslandPlacingGump::~IslandPlacingGump()
{
    // The dragged picture is a child of rootGump, not of this dialog, so it has to be killed
    // explicitly.
    if (Gump* drag = findGump(dragHandle))
        drag->kill();
}

// The order matters: the map frame is sized first, from the picture plus a margin of 16 on each
// side, and the help page and the palette then take what its width and height leave. The lower
// bounds of 10 keep their sizes positive when little room is left.
void IslandPlacingGump::place(float px, float py, Gump* newParent, int placeFlags)
{
    Gump::place(px, py, newParent, placeFlags);
    const float W = width, H = height;
    voidIfPlaced(title);
    title->place((W - title->width) / 2, 16, this, PLACE_NO_CLAMP);
    const float titleH = title->height;
    // Until the first rebuild there is no map picture, and a size worked out from the cell
    // constants stands in for it.
    const float pictureW = mapPicture ? mapPicture->width : PLACING_MAP_CELLS * PLACING_CELL;
    const float pictureH = mapPicture ? mapPicture->height : PLACING_MAP_CELLS * PLACING_CELL * 11 / 16.0f;
    voidIfPlaced(mapFrame);
    mapFrame->setSize(pictureW + 32, pictureH + 32);
    mapFrame->place(16, titleH + 24, this, PLACE_NO_CLAMP);
    if (mapPicture)
    {
        voidIfPlaced(mapPicture);
        mapPicture->place(16, 16, mapFrame, PLACE_NO_CLAMP);
    }
    const float buttonH = dismiss->height;
    if (help)
    {
        voidIfPlaced(help);
        help->setSize(std::max(W - mapFrame->width - 40, 10.0f), std::max(H - buttonH - titleH - 48, 10.0f));
        help->place(mapFrame->width + 24, titleH + 24, this, PLACE_NO_CLAMP);
    }
    voidIfPlaced(palette);
    palette->setSize(mapFrame->width, std::max(H - buttonH - titleH - mapFrame->height - 48, 10.0f));
    palette->place(16, titleH + mapFrame->height + 32, this, PLACE_NO_CLAMP);
    voidIfPlaced(dismiss);
    dismiss->place((W - dismiss->width) / 2, H - buttonH - 16, this, PLACE_NO_CLAMP);
}

void IslandPlacingGump::rebuild()
{
    // Cleared before the template is tested, so a closed template is not tried again at each idle;
    // it takes a new cmdFortChanged to ask once more.
    rebuildWanted = false;
    if (!myTemplate().isOpen())
        return;
    territory = pictureOf(buildMyFortImage(&map));
    MX_ASSERT_TEXT(territory.shape != nullptr, "currentImage.shape != NULL");
    if (mapPicture)
        mapPicture->kill();
    mapPicture = territory.shape ? new IslandPictureGump(territory) : nullptr;
    while (palette->count() > 0)
        palette->remove(0);
    for (int i = 0; i < IML_MAX_SLOTS; ++i)
    {
        // Only empty slots get a new random tag. The slot of a dropped island was emptied by
        // handleEvent, so it is refilled here while the other islands stay the same.
        if (!slots[i].isInUse())
        {
            slots[i] = Terr{};
            initRandomTag(slots[i], i);
        }
        Image picture = pictureOf(buildIslandImage(slots[i]));
        MX_ASSERT_TEXT(picture.shape != nullptr, "im->shape != NULL");
        // The slot number goes along as the value, because the index in the palette shifts when a
        // picture is missing or removed.
        palette->add(picture, i);
    }
    paletteChanged = true;
    // A dialog already on screen is voided and positioned again, so that the new map picture gets
    // its place in the frame.
    if (!(flags & GF_VOID))
    {
        makeVoid();
        reposition();
    }
}

void IslandPlacingGump::idle()
{
    if (rebuildWanted)
        rebuild();
    // Which button was to blink at a refilled palette is open: none does.
    paletteChanged = false;
    invalidate();
}

// Gives the map cell under the top-left corner of the dragged island, which is centred on the
// pointer, hence the half width and height taken off. Off the map both coordinates are -1, so
// callers need to test only one.
void IslandPlacingGump::cellUnder(int px, int py, int& cx, int& cy)
{
    cx = cy = -1;
    Gump* drag = findGump(dragHandle);
    if (!mapPicture || !drag)
        return;
    int mx = 0, my = 0;
    mapPicture->screenPos(mx, my);
    const int x = ((px - static_cast<int>(drag->width) / 2) - mx), y = ((py - static_cast<int>(drag->height) / 2) - my);
    // Tested before the division, which rounds towards zero and would put a point just left of or
    // above the map in cell 0.
    if (x < 0 || y < 0)
        return;
    cx = x / PLACING_CELL;
    cy = y / PLACING_CELL;
    if (cx >= PLACING_MAP_CELLS || cy >= PLACING_MAP_CELLS)
        cx = cy = -1;
}

// With build false this is a trial that changes nothing; trackPointer uses it for the tint. It
// stops after the fit test, so the search for a free territory entry belongs to a real build
// alone.
bool IslandPlacingGump::buildIsland(int slot, int cx, int cy, bool build)
{
    if (slot < 0 || slot >= IML_MAX_SLOTS || cx < 0 || cy < 0 || !inFortMode || !myTemplate().isOpen())
        return false;
    // Works on a copy, so the palette's slot stays without coordinates and the island can be tried
    // in another cell.
    Terr t = slots[slot];
    t.setChunkCoords(cx, cy);
    t.flags = TERR_IN_USE;
    IslandBuilder builder;
    builder.setWholeMap(&theChunkMap);
    builder.playerId = myPlayerId();
    if (!builder.fits(packTerritory(t)))
        return false;
    if (!build)
        return true;
    Template& fort = myTemplate();
    Terr list[NUM_TERRITORIES];
    fort.readTerrList(list);
    int free = -1;
    for (int i = 0; i < NUM_TERRITORIES && free < 0; ++i)
        if (!list[i].isInUse())
            free = i;
    // A fort of twenty territories takes no more.
    if (free < 0)
        return false;
    // The entry goes into the fort's list before the island is built, and buildFort is given the
    // same index, so the two belong together.
    list[free] = t;
    list[free].flags = TERR_IN_USE | TERR_OWN;
    fort.writeTerrList(list);
    const int island = builder.buildFort(t, free);
    const BoardRect r = islandList.getRect(island);
    if (r.x0 > -10000.0f)
        centerViewOn((r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2);
    return true;
}

int IslandPlacingGump::handleEvent(const InputEvent& event, int px, int py)
{
    const int32_t code = event.code & EVENT_WITHOUT_MODIFIERS;
    // For button commands event.x holds the handle of the button, not a coordinate.
    if ((code == cmdButtonPress || code == cmdButtonRepeat) && event.x == dismiss->uniqueHandle)
    {
        kill();
        return 1;
    }
    if (code == cmdFortChanged)
    {
        // Only noted here; idle() does the work, so several changes between two idles cost one
        // rebuild.
        rebuildWanted = true;
        return 1;
    }
    // Here event.x is the index in the palette and event.y tells whether the picture was selected.
    if (code == cmdImageSlotClicked && event.y == 1)
    {
        const Image* picture = palette->image(event.x);
        if (!MX_ASSERT_TEXT(!findGump(dragHandle), "dragIsland == NULL") || !picture)
            return 1;
        auto* drag = new IslandPictureGump(*picture);
        dragSlot = palette->value(event.x);
        drag->flags |= GF_TRACK_POINTER | GF_MOUSE;
        // Placed under rootGump so that it can move over the whole screen, and centred on the
        // pointer, which cellUnder relies on.
        drag->place(static_cast<float>(px) - drag->width / 2, static_cast<float>(py) - drag->height / 2, rootGump,
                    PLACE_NO_CLAMP);
        drag->setDepth(DRAG_DEPTH);
        dragHandle = drag->uniqueHandle;
        flags |= GF_TRACK_POINTER;
        captureEvents();
        return 1;
    }
    Gump* drag = findGump(dragHandle);
    // An island is picked up with one click and dropped with the next press, so the release in
    // between must not count as a drop.
    if (drag && code == IE_LEFT_BUTTON && !(event.code & IE_RELEASE))
    {
        const GumpRect paletteRect = palette->screenRect();
        // A press over the palette puts the island back: its slot was never changed, so only the
        // dragged picture and the selection go.
        if (paletteRect.contains(px, py))
        {
            drag->kill();
            dragHandle = 0;
            palette->select(-1);
            return 1;
        }
        // The island's top-left corner picks the cell, as the snapping shows it.
        int cx = -1, cy = -1;
        cellUnder(px, py, cx, cy);
        if (cx < 0)
        {
            // Nothing was dropped, so the drag goes on and the events are captured again. The same
            // holds below when the island cannot be built in the chosen cell.
            captureEvents();
            return 0;
        }
        if (!buildIsland(dragSlot, cx, cy, true))
        {
            captureEvents();
            return 0;
        }
        drag->kill();
        dragHandle = 0;
        // The palette is searched by value, since dragSlot is a slot number and not an index in
        // the palette.
        for (int i = 0; i < palette->count(); ++i)
            if (palette->value(i) == dragSlot)
            {
                palette->remove(i);
                break;
            }
        // Emptying the slot is what makes the next rebuild draw a new island for it.
        slots[dragSlot] = Terr{};
        palette->select(-1);
        dragSlot = -1;
        rebuildWanted = true;
        ++placedIslands;
        return 1;
    }
    return Gump::handleEvent(event, px, py);
}

void IslandPlacingGump::trackPointer(const InputEvent& event, int px, int py)
{
    Gump* drag = findGump(dragHandle);
    // The drag has ended, by a drop, by a return to the palette or otherwise, so the dialog stops
    // following the pointer.
    if (!drag)
    {
        flags &= ~GF_TRACK_POINTER;
        return;
    }
    int cx = -1, cy = -1;
    cellUnder(px, py, cx, cy);
    float x = static_cast<float>(px) - drag->width / 2, y = static_cast<float>(py) - drag->height / 2;
    // Over the map the picture jumps to the corner of its cell; elsewhere it stays centred on the
    // pointer.
    if (cx >= 0 && mapPicture)
    {
        int mx = 0, my = 0;
        mapPicture->screenPos(mx, my);
        x = static_cast<float>(mx + cx * PLACING_CELL);
        y = static_cast<float>(my + cy * PLACING_CELL);
    }
    // The cast holds because dragHandle is only ever given the handle of an IslandPictureGump.
    auto* picture = static_cast<IslandPictureGump*>(drag);
    // Off the map cx is -1, which buildIsland refuses, so the island is tinted there as well.
    picture->invalid = !buildIsland(dragSlot, cx, cy, false);
    voidIfPlaced(drag);
    drag->place(x, y, rootGump, PLACE_NO_CLAMP);
    // The depth is set again after each placing, as it was when the drag began.
    drag->setDepth(DRAG_DEPTH);
    Gump::trackPointer(event, px, py);
}

Gump* createIslandPlacingGump()
{
    // One dialog at a time: a second request brings the open one forward.
    if (IslandPlacingGump* open = openDialog())
    {
        open->setDepth(DIALOG_DEPTH);
        return open;
    }
    auto* g = new IslandPlacingGump();
    g->place((SCREEN_WIDTH - DIALOG_W) / 2.0f, (SCREEN_HEIGHT - DIALOG_H) / 2.0f, rootGump);
    g->setDepth(DIALOG_DEPTH);
    openHandle = g->uniqueHandle;
    return g;
}

// Counts the islands dropped and built since the program started; closing the dialog does not
// reset it.
int placedIslandCount()
{
    return placedIslands;
}
