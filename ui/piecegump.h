/// @file The money gump in the left column of the game screen: the money, the bridge
/// pieces dealt to the player and its deck pieces with their restocking; the rising
/// amount pop-up; the piece choice dialog; and the pixel box of a piece's pictures.
#pragma once

#include "ui/StyleText.h"

#include <cstdint>

class SlotGridGump;
class TextureGump;

inline constexpr int GUMP_TYPE_MONEY = 72;
inline constexpr int GUMP_TYPE_AMOUNT = 73;

/// Pixels of a tile in the pictures of pieces.
inline constexpr int TILE_PIXELS_X = 16, TILE_PIXELS_Y = 11;

/// The pixel box (left, top, right, bottom) of every cell picture of a canon placed at
/// the origin: each cell at (column x 16, row x 11) covers its frame's picture by the
/// frame's size and hot spot, less the type's hotFootX and hotFootY. The box starts as
/// (1000, 1000, 0, 0), so a piece without pictures keeps it. Tile pixels: 16 and 11.
void getCanonBounds(int* rect, int typeNum, int canon, int rotation, int* tileWidth,
                    int* tileHeight, int flags);
/// The frame a bridge cell shows for a piece's value: 1 cracked, 3 hard, else plain;
/// the plain frame when the type has no such picture.
int bridgeFrameForValue(int typeNum, int frame, int value);

/// The panel texture of the interface stock; the fort gump's own while no screen has
/// set one.
int interfacePanelType();

/// Thresholds of the money label's colours: red up to 1000, yellow up to 2000.
inline constexpr int MONEY_RED_UP_TO = 1000, MONEY_YELLOW_UP_TO = 2000;
/// Seconds of a deck piece's restock by the restocking speed of the game options.
inline constexpr int RESTOCK_SECONDS[3] = {30, 15, 8};
/// Stock of a new deck piece.
inline constexpr int DECK_PIECE_STOCK = 3;
/// Every fifth deal since the program started gives canon 0 to a player without one.
inline constexpr int BRIDGE_CANON_ZERO_EVERY = 5;
/// Tenths of a second a dealt bridge stays fresh before it may crack.
inline constexpr int BRIDGE_AGE_TENTHS = 60;

/// The money gump: 40 pixels wide and screen high.
class MoneyGump : public Gump
{
  public:
    MoneyGump();
    ~MoneyGump() override;

    void idle() override;
    int handleEvent(const InputEvent& event, int px, int py) override;
    void paint() override;
    /// Places the gump and fits the strip and the money label to its width, which the
    /// left bar sets.
    void place(float px, float py, Gump* newParent, int placeFlags = 0) override;

    /// The per-frame rules (what idle runs in fort, battle and meta mode).
    void frameStep();
    /// Deck pieces for the local player's deck: those of no entry go, each entry gets one.
    void rebuildDeckPieces();
    /// The shown value one step toward the money and the label's text.
    void stepMoneyLabel();
    /// Both grids follow the local player's squid.
    void attachGrids();
    /// The money label centred at the top of the gump.
    void placeMoneyLabel();

    TextureGump* strip = nullptr; ///< the raised panel under the label
    StyleLabelGump* moneyLabel = nullptr;
    SlotGridGump* bridgeGrid = nullptr;
    SlotGridGump* deckGrid = nullptr;
    TextureGump* bridgeFrame = nullptr;
    TextureGump* deckFrame = nullptr;
    int shownMoney = 0;
    int flashSteps = 0; ///< half-blinks left
    double nextFlash = 0.0;
    double nextDeal = 0.0;
    float lastMoney = -1.0f;
    int lastTempleSid = 0;
    int lastPlayerSid = 0;
    int lastEconomyCount = -1;
    double restockTime[256] = {};
    std::string labelText; ///< what the label shows now
};

/// Creates the money gump under the parent (null: the root; the one there was goes
/// first); answers it.
MoneyGump* createMoneyGump(Gump* parent = nullptr);
/// The money gump, or null.
MoneyGump* findMoneyGump();
/// Re-places the money gump at its own position (nothing without one).
void refreshMoneyGump();
/// Ten half-blinks of 0.15 s of the money label.
void flashMoneyGump();
/// The count of bridge deals since the program started (every fifth gives canon 0).
extern int bridgeDealCount;

/// A label "~3~E~y<amount>" with the money icon that rises ever faster from the
/// screen point (or from the squid, when one is given) and goes once it leaves the
/// screen.
class AmountPopupGump : public StyleLabelGump
{
  public:
    AmountPopupGump(int amount);
    void idle() override;

    double startTime = 0.0;
    double lastTime = 0.0;
    float speed = 0.0f;
};
AmountPopupGump* showAmountPopup(int amount, int x, int y, int anchorSid);

/// The piece choice dialog over the deck's entries; nothing when the deck has none.
/// Answers the dialog.
Gump* openPieceChoice();
