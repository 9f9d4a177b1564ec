/// @file The type record of every type number: what a squid of that type is, how it looks and which class builds it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "world/RiftTypeNumbers.h"

class Squid;
class BaseProcess;
class Sound;
struct FrameHeader;
struct BoardCoord;
struct BoardRect;

/// Builds the class of type `typeNum` in place in the squid table entry `slot` of sid
/// `sid`, without clearing the entry's other fields, and answers the squid.
using SquidFactory = Squid* (*)(void* slot, int typeNum, int sid);
/// Starts the process of a process type for squid `sid`; `arg` is the caller's extra
/// word (0 for effects). Answers the process, or null when none was started.
using ProcessFactory = BaseProcess* (*)(int sid, int arg);

/// Type flags (`RiftType::typeFlags`).
constexpr uint32_t TYPE_FLAG_DEFAULT_HOTSPOT = 0x1;
constexpr uint32_t TYPE_FLAG_MAY_DROP_ON_ISLE = 0x2;
constexpr uint32_t TYPE_FLAG_MAY_DROP_ON_RIM = 0x4;
constexpr uint32_t TYPE_FLAG_HAS_HIT_POINTS = 0x10;
constexpr uint32_t TYPE_FLAG_SAVE_FRAME = 0x20;
constexpr uint32_t TYPE_FLAG_CREATES_ISLAND = 0x400;
constexpr uint32_t TYPE_FLAG_SURFACE = 0x800;
constexpr uint32_t TYPE_FLAG_SAVE_QA = 0x1000;
constexpr uint32_t TYPE_FLAG_SAVE_QB = 0x2000;
constexpr uint32_t TYPE_FLAG_SAVE_Q16 = TYPE_FLAG_SAVE_QA | TYPE_FLAG_SAVE_QB;
constexpr uint32_t TYPE_FLAG_USES_MANA = 0x4000;
constexpr uint32_t TYPE_FLAG_MOBILE_PIECE = 0x8000;
constexpr uint32_t TYPE_FLAG_CARRIABLE = 0x10000;
constexpr uint32_t TYPE_FLAG_CONTAINER = 0x20000;
constexpr uint32_t TYPE_FLAG_SHADOW = 0x40000;
constexpr uint32_t TYPE_FLAG_VORTEX_EXTRA = 0x80000;
constexpr uint32_t TYPE_FLAG_RAND_FRAME = 0x100000;
constexpr uint32_t TYPE_FLAG_MATCH_FRAME = 0x200000;
constexpr uint32_t TYPE_FLAG_FLYER_SHADOW = 0x400000;
constexpr uint32_t TYPE_FLAG_OPAQUE_COLLIDE = 0x800000;
constexpr uint32_t TYPE_FLAG_FACTORY_EXTRA = 0x4000000;
constexpr uint32_t TYPE_FLAG_NOT_SELECTABLE = 0x8000000;
constexpr uint32_t TYPE_FLAG_POWERED = 0x10000000;
constexpr uint32_t TYPE_FLAG_DONT_SAVE = 0x20000000;

/// Genus bits (`RiftType::genus`; a squid's genus is its type's).
constexpr uint32_t gFENCE_POST = 0x1;
constexpr uint32_t gISLAND = 0x2;
constexpr uint32_t gBRIDGE = 0x4;
constexpr uint32_t gBLOCKING = 0x8;
constexpr uint32_t gDROP_BLOCKING = 0x10;
constexpr uint32_t gSHOT_BLOCKING = 0x20;
constexpr uint32_t gBOMB = 0x100;
constexpr uint32_t gVORTEX = 0x200;
constexpr uint32_t gGUY = 0x400;
constexpr uint32_t gBATTERY = 0x800;
constexpr uint32_t gFRINGE = 0x1000;
constexpr uint32_t gBURIED = 0x2000;
constexpr uint32_t gFACTORY = 0x4000;
constexpr uint32_t gNUGGET = 0x8000;
constexpr uint32_t gWALKER = 0x10000;
constexpr uint32_t gBALLOON = 0x20000;
constexpr uint32_t gCARRIER = gWALKER | gBALLOON;
constexpr uint32_t gEMPLACEMENT = 0x40000;
constexpr uint32_t gEDGE_FARM = 0x80000;
constexpr uint32_t gFLYER = 0x100000;
constexpr uint32_t gPRIEST = 0x200000;
constexpr uint32_t gDAIS = 0x400000;
constexpr uint32_t gISLAND_THREE_BY_THREE = 0x1000000;
constexpr uint32_t gNOT_REAL = 0x2000000;
constexpr uint32_t gBLOCKER = 0x4000000;
constexpr uint32_t gGUN = 0x8000000;
constexpr uint32_t gGEYSER = 0x10000000;
constexpr uint32_t gFENCE = 0x20000000;
constexpr uint32_t gRESIDENCE = 0x40000000;
constexpr uint32_t gALTAR = 0x80000000u;

/// Piece groups; the index is the group number of the attribute "group".
enum PieceGroup : int
{
    grARCHER = 0,
    grCANNON,
    grBLOCKER,
    grAVIARY,
    grFLYER,
    grBATTERY,
    grFENCE,
    grWALKER,
    grBALLOON,
    grMISC,
    NO_GROUP ///< 10: not a buildable piece
};

/// Weather of a type (`RiftType::theme`); the letters "wrts" in this order.
enum TypeTheme : int
{
    themeWIND = 0,
    themeRAIN,
    themeTHUNDER,
    themeSUN,
    themeNONE
};

/// Power types of the usage arrays.
enum PowerType : int
{
    powerRAIN = 0,
    powerTHUNDER,
    powerWIND,
    numPowerTypes
};

/// Sound slots of a type, in keyword order.
enum TypeSoundSlot : int
{
    activeSound = 0,
    fireSound,
    impactSound,
    moveSound,
    pickupSound,
    dropSound,
    fallSound,
    miscSound0,
    miscSound1,
    buildDoneSound,
    numTypeSounds
};

/// Frame flag bits (key byte 3).
constexpr uint8_t FRAME_FRINGE = 0x1;
constexpr uint8_t FRAME_SUCK = 0x2;
constexpr uint8_t FRAME_RIM = 0x4;
constexpr uint8_t FRAME_LIT = 0x8;
constexpr uint8_t FRAME_UNLIT = 0x10;
constexpr uint8_t FRAME_CRACKED = 0x20;
constexpr uint8_t FRAME_HARD = 0x40;

/// The 4-byte key of one frame: orientation letter, second letter, variant, flag bits.
struct FrameKey
{
    uint8_t k[4] = {'A', 'P', 0, 0};

    uint8_t letter() const { return k[0]; }
    uint8_t second() const { return k[1]; }
    uint8_t variant() const { return k[2]; }
    uint8_t flags() const { return k[3]; }
};

constexpr int maxFootpadInTilesX = 8;
constexpr int maxFootpadInTilesY = 8;
constexpr int RT_CLASSNAME_LEN = 24;
constexpr int numOrientationLetters = 16; ///< 'A'..'P'

/// One type record. Names are kept whole (no record field of a file holds them).
struct RiftType
{
    int32_t maxHitPoints = 0;
    std::string name;
    char description[40] = {};
    std::string helpText;       ///< empty when none was given
    float range = 0.0f;
    float hpPerSec = 0.0f;
    float delayBetweenShots = 0.0f;
    float constructionRate = 0.0f;
    float minUsage[numPowerTypes] = {};
    float maxUsage[numPowerTypes] = {};
    Sound* sounds[numTypeSounds] = {};
    int32_t levelIndex = 0;
    int32_t theme = themeNONE;
    int32_t group = NO_GROUP;
    char mana[10] = {};
    char className[RT_CLASSNAME_LEN] = {};
    float cost = 0.0f;
    std::string researchDepend; ///< empty when none
    int32_t artifactChanceClass = 0;
    int32_t artifactFrame = 0;
    int32_t damageEffect = 0;
    int32_t priority = 0;
    const uint8_t* shapes = nullptr; ///< the type's shape block in the mapped database, or null
    size_t shapesSize = 0;           ///< bytes of the mapping from `shapes` to its end
    float speed = 0.0f;
    float turningSpeed = 0.0f;
    uint32_t typeFlags = 0;
    uint32_t genus = 0;
    uint32_t carrierKind = 0;
    uint32_t bombKind = 0;
    int32_t depth = 0;
    int32_t hasCursorDepth = 0;
    int32_t cursorDepth = 0;
    int32_t orientations = 0;
    int32_t numFrames = 0;
    int32_t defaultFrame = 0;
    int32_t gumpFrame = -1;
    int32_t helpFrame = -1;
    std::vector<FrameKey> frameKeys; ///< numFrames keys
    int32_t baseFrame = -1;
    std::vector<int32_t> specialFrames; ///< the frames marked "special", in frame order
    int32_t orientationCount = 0;
    int32_t firstFrameOf[numOrientationLetters] = {-1, -1, -1, -1, -1, -1, -1, -1,
                                                   -1, -1, -1, -1, -1, -1, -1, -1};
    int32_t frameCountOf[numOrientationLetters] = {};
    SquidFactory factory = nullptr;          ///< null: the plain world squid class
    ProcessFactory processFactory = nullptr; ///< process types only
    int32_t footX = 1;
    int32_t footY = 1;
    int32_t hotFootX = 0;
    int32_t hotFootY = 0;
    int32_t height = 0;
    int32_t techBit = -1;

    /// The record's index in the table.
    int getTypeNum() const;
    bool isForm() const { return getTypeNum() < firstObjectType; }

    /// Hit points of a fresh squid; a quarter for the priest during a tutorial.
    int getMaxHitPoints() const;
    /// Set-once setters used while loading: each requires the field to be 0 before.
    void setMaxHitPoints(int value);
    void setRange(float value);
    void setHpPerSec(float value);
    void setMinUsage(int powerType, float value);
    void setMaxUsage(int powerType, float value);
    float getRange() const { return range; }
    float getHpPerSec() const { return hpPerSec; }
    float getMinUsage(int powerType) const;
    float getMaxUsage(int powerType) const;
    void setResearchDepend(const char* text);

    /// Footprint (footX, footY); bit 0 of flags adds `height` to the y size.
    void getFoot(int flags, int& x, int& y) const;

    /// The tiles covered by a squid of the type at `position`, which is the last tile of
    /// its footprint; bit 0 of flags adds `height`. The far corner is clamped to the
    /// board, and a position off the board collapses the rectangle onto that corner.
    BoardRect getFootRect(const BoardCoord& position, int flags) const;
    /// The picture's rectangle: from position - (footX, footY + height) to position,
    /// clamped in the same way.
    BoardRect getArtRect(const BoardCoord& position) const;

    /// The translated, expanded description (a short-lived string).
    const char* getDescription() const;

    /// Up to `maxPoints` secondary points (wx, wy) of the frames, in frame order,
    /// skipping frames where either is 0; answers how many were stored.
    int getHotPoints(int16_t* wx, int16_t* wy, int maxPoints) const;

    /// Trace line of the record at level 29.
    void dump() const;

    /// Whether a piece of this type may stand at (x, y) for the player: inside the board
    /// margin, nothing on its tiles it may not share, ground of one island (or a bridge),
    /// connected through the graphs to the player's squids, and not on an enemy's tile.
    /// Strict (the computer players) also refuses construction ghosts. Answers 1 when legal.
    int checkPlacement(int canon, float x, float y, int rotation, int player, int strict) const;
    /// Whether a squid of this type may stand on the tiles of a squid of the other type.
    bool mayShareTileWith(int otherTypeNum, int strict) const;
    /// The first point (x + i, y + j) over the footprint at which the test says yes;
    /// the invalid marker when none.
    BoardCoord findLegalSpot(int canon, float x, float y, int rotation, int player, int strict) const;

    /// Frame n's header; false (and `out` untouched) when the frame does not exist.
    bool getFrameHeader(int frame, FrameHeader& out) const;
    /// Frame n's shape (its shape header) and the bytes from there to the mapping's
    /// end; null when the type has no such frame.
    const uint8_t* getFrameShape(int frame, size_t* available = nullptr) const;
    /// The pictures of the shape block that frames may show: the type's frames, and
    /// for a type with shadows the shadow picture of each after them (shadow frame f +
    /// numFrames); never more than the block holds.
    int pictureCount() const;

    /// Frame lookup by key; -1 when none.
    int findFrame(int k0, int k1, int variant) const;
    int tryFindFrame(int k0, int k1, int variant) const;
    int findFrameByFlags(int k0, int k1, int flags) const;
    int tryFindFrameWithFlags(int k0, int k1, int variant, int mask) const;
    /// A random frame of the key with fall-backs (one draw of the global generator);
    /// mask -1 means any flags.
    int pickFrame(int k0, int k1, int mask) const;
    void buildOrientationTables();

private:
    void setUsage(float (&usage)[numPowerTypes], int powerType, float value, const char* unsetText);
};

/// Builds the whole table (shape database, type files, finishing step, factories).
void initTypes();

/// The first record of the table once it is built (null before): every draw and
/// every list of the renderer asks for types, so the common case is inline.
extern RiftType* typeRecords;
/// getType and RiftType::getTypeNum for numbers and records outside the built table.
RiftType* getTypeOutsideTable(int typeNum);
int typeNumOutsideTable(const RiftType* type);

/// The record of a type number; a number outside 0..170 is reported and answers the
/// empty record 0.
inline RiftType* getType(int typeNum)
{
    if (typeRecords && typeNum >= 0 && typeNum < numTypes)
        return typeRecords + typeNum;
    return getTypeOutsideTable(typeNum);
}

inline int RiftType::getTypeNum() const
{
    if (typeRecords && this >= typeRecords && this < typeRecords + numTypes)
        return int(this - typeRecords);
    return typeNumOutsideTable(this);
}

/// First type number whose name equals `name` without regard to case, or -1.
int findTypeNum(const char* name);

/// Name of process type 10 + index.
const char* getProcessTypeName(int index);
/// Name of world object type 70 + index (the type name list).
const char* getObjectTypeName(int index);

/// Dumps types 1..170 to the trace.
void dumpTypes();

/// Factory registration, keyed by type number (owners register their classes).
void setSquidFactory(int typeNum, SquidFactory factory);
void setProcessFactory(int typeNum, ProcessFactory factory);

/// Largest cannon range + 10 and largest archer range + 3 (computed by initTypes).
extern float maxCannonRange;
extern float maxArcherRange;
/// The geyser type's cost as loaded; the game reset restores the geyser cost from it.
extern int geyserResetCost;
