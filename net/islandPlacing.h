/// @file The island placing dialog of fort mode: a map of the fort's territory, a
/// palette of islands to drag onto it, a help text and a "Dismiss" button.
#pragma once

#include "display/Image.h"
#include "ui/Gump.h"
#include "world/ChunkMap.h"

class TextButtonGump;
class TextureGump;

inline constexpr int GUMP_TYPE_ISLAND_PICTURE = 84;
inline constexpr int GUMP_TYPE_IMAGE_LIST = 85;
inline constexpr int GUMP_TYPE_ISLAND_PLACING = 86;
/// Pictures a palette holds.
inline constexpr int IML_MAX_SLOTS = 21;
/// Pixels of a cell of the territory map, and its cells.
inline constexpr int PLACING_CELL = 16;
inline constexpr int PLACING_MAP_CELLS = 14;

/// A picture, shrunk to the gump when it is larger, tinted while marked invalid.
class IslandPictureGump : public Gump
{
public:
    /// The gump keeps a copy of the picture.
    explicit IslandPictureGump(const Image& image);

    void place(float px, float py, Gump* newParent, int placeFlags = 0) override;
    void paint() override;

    Image image;
    float pictureScale = 1.0f;
    bool invalid = false;
};

/// Pictures in a grid of cells, one selectable; a click passes ImageSlotClicked up with
/// the entry and whether it is selected now.
class ImageListGump : public Gump
{
public:
    ImageListGump(float w, float h, int columns);

    /// Refused (false) beyond 21 entries.
    bool add(const Image& image, int value);
    /// Removes an entry; the later ones move up.
    void remove(int index);
    /// 0 or null beyond the count.
    int value(int index) const;
    const Image* image(int index) const;
    /// An index outside the list deselects.
    void select(int index);
    int count() const { return numEntries; }
    int selected() const { return selectedIndex; }

    void place(float px, float py, Gump* newParent, int placeFlags = 0) override;
    void paint() override;
    int handleEvent(const InputEvent& event, int px, int py) override;

private:
    void layout();
    IslandPictureGump* pictures[IML_MAX_SLOTS] = {};
    int values[IML_MAX_SLOTS] = {};
    int numEntries = 0;
    int selectedIndex = -1;
    int columns = 0;
    float cellW = 0, cellH = 0;
};

class IslandPlacingGump : public Gump
{
public:
    IslandPlacingGump();
    ~IslandPlacingGump() override;

    void place(float px, float py, Gump* newParent, int placeFlags = 0) override;
    int handleEvent(const InputEvent& event, int px, int py) override;
    void trackPointer(const InputEvent& event, int px, int py) override;
    void idle() override;

    /// The palette again from the fort (only while the local player's fort is open).
    void rebuild();
    /// The map cell under a screen point for the dragged island, (-1, -1) off the map.
    void cellUnder(int px, int py, int& cx, int& cy);
    /// Whether the slot's island fits at a cell of the fort; build makes it so.
    bool buildIsland(int slot, int cx, int cy, bool build);

    Terr slots[IML_MAX_SLOTS];
    ChunkMap map{PLACING_MAP_CELLS, PLACING_MAP_CELLS};
    Image territory;
    TextureGump* mapFrame = nullptr;
    IslandPictureGump* mapPicture = nullptr;
    TextButtonGump* dismiss = nullptr;
    Gump* title = nullptr;
    Gump* help = nullptr;
    ImageListGump* palette = nullptr;
    int dragHandle = 0; ///< the dragged island's gump, 0 none
    int dragSlot = -1;
    bool rebuildWanted = true;
    bool paletteChanged = false;
};

/// Opens the dialog 432 x 412 at the dialog depth; while one is open it is brought to
/// the front instead, and answered.
Gump* createIslandPlacingGump();
/// Islands placed through the dialog since the program started.
int placedIslandCount();
