/// @file Workshops and outposts: the pieces that turn technologies into products for
/// their owner's deck, their levels and paid upgrades, and the outposts that claim an
/// island for their owner.
#pragma once

#include "core/IntList.h"
#include "world/Damageable.h"

class MuxletStream;
struct MxPacket;

/// Events of a workshop's timers: rain frames, sun frames, the upgrade running on every
/// peer, and the requester's marker while the game server has not answered.
inline constexpr int WORKSHOP_RAIN_EVENT = 1, WORKSHOP_SUN_EVENT = 2, WORKSHOP_UPGRADE_EVENT = 3,
                     WORKSHOP_REQUEST_EVENT = 4;
/// The highest level, and the time an upgrade takes.
inline constexpr int WORKSHOP_MAX_LEVEL = 2;
inline constexpr double UPGRADE_SECONDS = 15.0;
/// Seconds the requester's marker lasts, and the shortest upgrade a late packet gives.
inline constexpr float UPGRADE_REQUEST_SECONDS = 20.0f;
inline constexpr float UPGRADE_MIN_SECONDS = 1.0f;
/// Kinds of the upgrade packet.
inline constexpr int UPGRADE_KIND_RESEARCH = 0, UPGRADE_KIND_START = 1;

/// A piece that turns mana into products: its product list, its level and the deck
/// of its owner when a product arrives.
class ManaUser : public Damageable
{
public:
    /// A product added outside a load counts as a change of the economy; one added to a
    /// built mana user rebuilds its owner's deck.
    void onContentsChanged(int contentSid, int change) override;
    void setLevel(int n) override;
    /// Distinct product types the mana user can hold.
    virtual int productSlots() { return 0; }
    /// The slots left free (each product type counts once). Mode 2 adds the submenu of
    /// the current products to the menu under construction; mode 0 only counts.
    int listProducts(int mode);
};

/// The four workshops: a level 0..2 picks the picture, each level adds a product slot.
class Workshop : public ManaUser
{
public:
    Workshop();
    void postPop(int popFlags) override;
    void onContentsChanged(int contentSid, int change) override;
    void onWatchedEvent(int watchedSid, int dependFormSid) override { destroySquid(0); }
    float handleMessage(int kind, int count, float interval) override;
    const char* getDescription() override;
    int doMenuCommand(const InputEvent& event) override;
    void setOwner(int playerId) override;
    int getBaseFrame() override;
    void drawExtra(int screenX, int screenY) override;
    void buildMenu() override;
    int productSlots() override;

    bool isOutpost() const;
    /// Its ghost picture, a timer of the upgrade or the request marker exists.
    bool isUpgrading() const;
    /// The upgrade's timer or its ghost picture: the game server refuses a second one.
    bool isUpgradeRunning() const;
    /// Adds a product of the type with the pop flags (a provisional one with addCLIENT)
    /// when a slot is free and no product of the type remains.
    void addProduct(int typeNum, int popFlags);
    /// The level + 1 (at most 2), full hit points, sounds and flares; the timers and the
    /// ghost picture go.
    void finishUpgrade();
    /// Shows the first frame of the level's picture when the frame is another's.
    void showLevelFrame();

private:
    void researchMenu();
    void makeUpgradePicture(float interval);
};

/// The outpost: a workshop without research or upgrade that claims its island.
class Outpost : public Workshop
{
public:
    void postPop(int popFlags) override;
    void onDestroy(int popFlags) override;
    void buildMenu() override;
};

/// level + 2.
inline int workshopSlots(int level)
{
    return level + 2;
}
/// The squid's level (0 for a sid that is no world squid).
int getSquidLevel(int sid);
/// The live workshop of a sid, or null.
Workshop* getWorkshop(int sid);

/// Asks the game server to upgrade the workshop; nothing is paid yet.
void startUpgrade(int sid);
/// Asks the game server for the product of the type in the workshop.
void sendResearchRequest(int sid, int typeNum);
/// Packet 88. The game server takes research from the workshop's owner for a type its
/// menu offers, and an upgrade start from the owner for a workshop below the highest
/// level with none running, which it relays to every player; a client takes the relay
/// only from the game server. The owner's peer pays.
void handleUpgrade(int transceiverId, MuxletStream* stream, MxPacket* packet);
/// Whether the workshop's research menu offers the type: of its weather (a battery for
/// the sun workshop), learnable and no sun walker.
bool isResearchType(const Workshop& workshop, int typeNum);

/// The outposts in the world.
inline constexpr int OUTPOST_LIST_CAPACITY = 100;
extern IntList outpostList;
/// Gives the island of (x, y) to the player with the most outposts and temples on it;
/// a tie or none gives it to nobody.
void updateIslandOwnerAt(float x, float y);

/// For a content form: refunds the cost of the type it holds and destroys it.
void rejectPiece(int sid);

/// Registers the workshop and outpost classes and the outpost list.
void registerWorkshopClasses();
