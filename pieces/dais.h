/// @file The temple: the dais whose menu is open, and sacrifices.
#pragma once

#include "world/BoardCoord.h"
#include "world/Damageable.h"

/// The dais whose menu is open (0 none).
extern int activeDaisSid;
/// The player's priest exists and a dais within 3 tiles of it is past its first station
/// (the sacrifice music plays).
bool isPriestSacrificing(int playerId);
/// Gives the player the reward of a sacrifice (a type number, or 2 and 3 for the
/// altar's levels) and refreshes the technologies it brings.
void applySacrificeReward(int playerId, int reward);
/// Whether the unit may walk the dais's ritual now: a priest of the dais's owner, a
/// captured priest held in the dais, an altar on it that neither burns nor glows, and
/// not the fifth station while its rune is building.
bool canSacrificeAt(int daisSid, int priestSid);
/// The dais sends the priest (0: the one on it) on to the station after the one it
/// shows (placing a priest on the altar).
void sendPriestToNextBridge(int daisSid, int priestSid);
/// Whether the q word of the altar on the squid's tile is the player's id (the altar
/// holds that player's priest).
bool isAltarQOf(int playerId, int sid);
/// Frames of one ritual stage of a dais; five stages lie above each level's base frame.
inline constexpr int DAIS_STAGE_FRAMES = 11;
/// Orientation indices of the dais: collapsed, and burning at level 3, 2 and 1.
inline constexpr int DAIS_COLLAPSED_INDEX = 10;
inline constexpr int DAIS_BURNING_LEVEL3_INDEX = 11, DAIS_BURNING_LEVEL1_INDEX = 13;
/// Orientation indices of the altar: burning and glowing (it takes no damage and no
/// sacrifice starts), a priest struggling on it, and at rest.
inline constexpr int ALTAR_BURNING_INDEX = 11, ALTAR_GLOWING_INDEX = 12, ALTAR_STRUGGLE_INDEX = 14,
                     ALTAR_REST_INDEX = 15;

/// The first frame of a dais of level 1..3 (3, 64, 120); levels outside count as 1.
int daisLevelBaseFrame(int level);
/// The ritual stage a dais of the level shows in the frame: 0..4 the station the priest
/// is at, 5 past the last one (a frame below the base counts as stage 0).
int daisStageOfFrame(int level, int frame);
/// The level 1..3 of a dais in that orientation and frame: a burning dais keeps the
/// level it burns at, else the frame's level range decides.
int daisLevelOf(int orientationIndex, int frame);
/// Whether priests may not be sacrificed yet: the battle's early-capture time has not
/// passed (never in a single-player mission, nor with debugCheat and allowEarlyCapture).
bool isCaptureTooEarly();

/// Whether the dais's sacrifice has begun its end: the dais rises, burns or lies
/// collapsed, or its altar burns or glows. A reward order then changes nothing.
bool isSacrificeUnderway(int daisSid);

/// Where units wait beside a dais: its position minus (3, 3); invalidCoord for a sid
/// that is no live squid of the dais genus.
BoardCoord getDaisApproachPoint(int daisSid);

/// Timer events of the dais: the stage frames after a station, the upgrade's light and
/// the priest's wait at a station.
inline constexpr int DAIS_STAGE_EVENT = 773, DAIS_UPGRADE_EVENT = 774, DAIS_STATION_WAIT_EVENT = 775;
/// Stations of the ritual; stage 5 means the stage frames ran past the last one.
inline constexpr int DAIS_STATIONS = 5;

/// The dais of the temple: where a captured priest is sacrificed by the owner's priest
/// walking five stations, each finished by a rune, before the altar burns or the dais
/// rises a level. Ritual steps that make squids or start walks run on the game server;
/// the frames, sounds and timers on every peer.
class Dais : public Damageable
{
public:
    void onDestroy(int popFlags) override;
    void postDestroy(int popFlags) override;
    void postPop(int popFlags) override;
    void onContentsChanged(int sid, int how) override;
    float handleMessage(int kind, int count, float interval) override;
    int getLevel() override;
    void setLevel(int) override {}
    /// The daisExtraFrames light over the frame.
    void drawExtra(int screenX, int screenY) override;

    /// The stage 0..5 of a frame (-1: the current one).
    int getNumBridgesMissing(int f = -1) const;
    /// The first priest of the owner about the dais (its footprint grown by a tile) that
    /// is not half dead; 0 none.
    int findPriest() const;
    /// Reward orders (content flag 4): an upgrade among them, and the first one's type.
    bool hasUpgradeOrder() const;
    int getRewardType() const;
    /// Seconds a rune builds: 10 without a victim or in a single-player mission, else 25
    /// while the victim's player is logged in and 7 once it has left.
    float getRuneBuildTime() const;
    /// Station s's spot (where its rune lies) and the priest's standing place there.
    BoardCoord stationSpot(int s) const;
    BoardCoord standingPlace(int s) const;
    /// An abstract rune within the footprint.
    bool isRunePending() const;

    /// Sends the priest (0: findPriest) to its next station; with currentStation set to
    /// the station the stage shows, else to the one after it.
    void sendPriestToNextBridge(int priestSid, int currentStation);
    /// The priest stands at a station: fromTimer 0 begins its wait there, 1 ends the
    /// wait with the prayer and (game server) the station's rune.
    void onPriestAtBridge(int priestSid, int fromTimer);
    /// A station's rune is finished: the next station, or the end of the ritual.
    void onRuneDone(int runeSid);
    /// The end of a sacrifice on every peer: the reward, the tells and the priest states.
    void finishSacrifice();
    /// Burning frames for the burn's tick count (0..2).
    void showBurnFrame(int count);

private:
    void layRune(int station);
    void startNextStage(int station);
    void startUpgradeAnimation();
    float stepStage(float interval);
    float stepUpgrade();
    int findRuneAtPlace(int station, const BoardCoord& priestPos) const;
};

/// The tiles of a dais's footprint at a position, grown by grow tiles on every side. The
/// stations lie at its western edge, so their runes and the priest standing there are
/// looked for a tile beyond the footprint.
FootTiles daisTilesAt(const BoardCoord& position, int grow);

/// The live dais of that sid, or null.
Dais* getDais(int sid);
/// The point is exactly the approach point of the squid (its position less (3, 3)).
bool isAtApproachPoint(int sid, float x, float y);

/// Registers the dais, altar, rune and force field classes.
void registerTempleClasses();
