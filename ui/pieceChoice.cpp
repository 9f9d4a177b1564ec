/// @file The piece choice dialog: a framed grid of the deck's technologies under a title,
/// closed by a left press or Escape.
#include "ui/piecegump.h"

#include "core/commands.h"
#include "display/Renderer.h"
#include "net/Player.h"
#include "pieces/deck.h"
#include "ui/CombatGump.h"
#include "ui/TextureGump.h"
#include "world/forms.h"
#include "world/squidTable.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr int GUMP_TYPE_PIECE_CHOICE = 74;
constexpr int ESCAPE = 0x1B;
/// Tiles of a cell, and the margins of the grid and the dialog.
constexpr int CELL_TILES_X = 3, CELL_TILES_Y = 4;
// FRAME_INSET is half of DIALOG_MARGIN, so the sunken frame, DIALOG_MARGIN narrower than the
// dialog, keeps an equal gap of 2.5 on its left and right.
constexpr float GRID_MARGIN = 10.0f, DIALOG_MARGIN = 5.0f, FRAME_INSET = 2.5f;

class PieceChoiceGump : public Gump
{
  public:
    PieceChoiceGump(float w, float h)
        : Gump(GUMP_TYPE_PIECE_CHOICE, w, h, GF_SHOWN | GF_MOUSE | GF_KEYS | GF_COMMANDS)
    {
    }

    int handleEvent(const InputEvent& event, int px, int py) override
    {
        const int32_t code = event.code & EVENT_WITHOUT_MODIFIERS;
        const bool press = !(event.code & IE_RELEASE);
        // The release flag is read from the raw event code, so letting go of the button or of
        // Escape does not close the dialog. cmdCanonGumpSelected closes it whatever that flag
        // says.
        if ((press && (code == IE_LEFT_BUTTON || code == ESCAPE)) || code == cmdCanonGumpSelected)
        {
            // Takes back the setDialog(true) of openPieceChoice before the gump goes.
            setDialog(false);
            kill();
            return 1;
        }
        return Gump::handleEvent(event, px, py);
    }
};

} // namespace

Gump* openPieceChoice()
{
    Deck* deck = getMyDeck();
    Squid* me = getMySid() ? getSquid(getMySid()) : nullptr;
    // These checks come before anything is changed: on a null return the open gumps and the
    // squid's contents are as they were.
    if (!deck || deck->totalEntries <= 0 || !me || me->isFree() || !rootGump) return nullptr;
    killTransientGumps();
    // Choice pieces of an earlier opening go first, otherwise the loop below would add the deck's
    // types to them a second time.
    Squid::destroyContents(me->getSid(), CFF_CHOICE);
    int entries = 0;
    for (int i = 0; i < deck->totalEntries && i < Deck::MAX_ENTRIES; ++i)
    {
        const DeckEntry& e = deck->entry[i];
        // Entries without power or with a type outside 1..numTypes-1 are skipped and not counted,
        // so the grid is sized by the pieces added, not by totalEntries.
        if (e.power > 0 && e.type > 0 && e.type < numTypes)
        {
            me->addContainedType(e.type, 0, CFF_CHOICE, addCLIENT, 0);
            ++entries;
        }
    }
    // The rows are the whole part of the square root, and columns are added until all pieces fit:
    // 7 pieces give 2 rows and 4 columns, since 2 x 3 is too few. With no usable entry both stay 1
    // and the dialog opens with an empty cell.
    const int rows = std::max(1, int(std::floor(std::sqrt(double(entries)))));
    int columns = rows;
    while (rows * columns < entries)
        ++columns;

    auto* title = new StyleLabelGump(0, 0, 3, 0);
    title->addStyledText("~3Выбери технологию~.");
    title->fitToText(0, 0);
    // A renderer that reports no tile size yet would give a grid of margins only, so the fixed
    // tile pixels stand in.
    const float tileW = rendererTileWidth() > 0 ? rendererTileWidth() : float(TILE_PIXELS_X);
    const float tileH = rendererTileHeight() > 0 ? rendererTileHeight() : float(TILE_PIXELS_Y);
    // With tiles of 16 x 11, 7 pieces in 4 columns and 2 rows make 4 x 3 x 16 + 10 = 202 by 2 x 4
    // x 11 + 10 = 98.
    const float gridW = float(columns * CELL_TILES_X) * tileW + GRID_MARGIN;
    const float gridH = float(rows * CELL_TILES_Y) * tileH + GRID_MARGIN;
    const float w = std::max(title->width, gridW) + DIALOG_MARGIN;
    const float h = title->height + gridH + DIALOG_MARGIN;

    auto* dialog = new PieceChoiceGump(w, h);
    auto* back =
        new TextureGump(w, h, TF_RAISED_PANEL, GF_SHOWN, interfacePanelType(), defaultPanelFrame);
    back->place(0, 0, dialog, PLACE_NO_CLAMP);
    auto* frame = new TextureGump(w - DIALOG_MARGIN, gridH, TF_SUNKEN_PANEL, GF_SHOWN,
                                  interfacePanelType(), defaultPanelFrame);
    frame->place(FRAME_INSET, title->height + FRAME_INSET, dialog, PLACE_NO_CLAMP);
    title->place((w - title->width) / 2.0f, 0, dialog, PLACE_NO_CLAMP);
    auto* grid = new SlotGridGump(columns, rows, CFF_CHOICE);
    grid->fixedLayout = true;
    // The grid is exactly its cells, without the margin, half of which lies on each side. Under a
    // title wider than the grid the frame widens with the dialog, while the grid keeps its size
    // and its place at the left.
    grid->setSize(gridW - GRID_MARGIN, gridH - GRID_MARGIN);
    grid->attachToSid(me->getSid());
    grid->place(FRAME_INSET + GRID_MARGIN / 2.0f, title->height + FRAME_INSET + GRID_MARGIN / 2.0f,
                dialog, PLACE_NO_CLAMP);

    // The dialog is centred in the renderer's view box, not on the whole screen, hence the box's
    // own offset is added.
    int vx = 0, vy = 0, vw = 0, vh = 0;
    rendererViewBoxArea(vx, vy, vw, vh);
    dialog->place(float(vx) + (float(vw) - w) / 2.0f, float(vy) + (float(vh) - h) / 2.0f, rootGump,
                  0);
    dialog->setDialog(true);
    return dialog;
}
