/// @file The common base of every object in the squid table: fields, list flags, pop
/// flags and the virtual operations every squid class inherits.
#pragma once

#include <cstdint>

#include "core/trace.h"
#include "world/RiftType.h"

class BaseProcess;
class MainSquid;
struct InputEvent;

/// List flags (`SquidCommon::listFlags`).
inline constexpr uint8_t lfFREE = 0x01;
inline constexpr uint8_t lfDEAD = 0x02;
inline constexpr uint8_t lfVOID = 0x04;
inline constexpr uint8_t lfCONTAINED = 0x08;
inline constexpr uint8_t xmitJustCreatedFlag = 0x10;
inline constexpr uint8_t lfLEVEL_MASK = 0xE0;
inline constexpr int lfLEVEL_SHIFT = 5;

/// State flags (`SquidCommon::stateFlags`).
inline constexpr uint8_t sfABSTRACT = 0x01;
inline constexpr uint8_t sfOVDRAW = 0x02;
inline constexpr uint8_t sfSELECTED = 0x04;
inline constexpr uint8_t sfASTRAL = 0x08;
inline constexpr uint8_t sfINVISIBLE = 0x10;
inline constexpr uint8_t sfPARALYZED = 0x20;
inline constexpr uint8_t sfINWORLD = 0x80;

/// Pop flags: the word passed through every pop, destroy and hook.
/// The status of a squid's first pop: a real squid (its creation), an abstract one (a
/// piece under construction) or an astral one.
inline constexpr int pfCREATE = 0x1;
inline constexpr int pfSTATUS_ABSTRACT = 0x2;
inline constexpr int pfSTATUS_ASTRAL = 0x4;
inline constexpr int pfSTATUS_MASK = 0x7; ///< any of them: the squid's first pop
inline constexpr int pfSERVER_POP = 0x8;
inline constexpr int pfCLIENT_POP = 0x10;
inline constexpr int pfDONT_TRANSMIT = 0x40;
inline constexpr int pfPROCESS_DEBUG = 0x80;
inline constexpr int pfCONTAINED_POP = 0x100;
inline constexpr int pfGRAPH_JOIN = 0x200;
inline constexpr int pfDESTROY_GRAPH = 0x800;
inline constexpr int pfANIM_DIRTY = 0x2000;
inline constexpr int pfATTACKER_SHIFT = 16;
inline constexpr int pfATTACKER_MASK = 0xF0000;
inline constexpr int pfKILLED = 0x100000; ///< destroyed by damage, the attacker in bits 16..19
inline constexpr int pfSALVAGE = 0x200000;
inline constexpr int pfKILL_COMMAND = 0x400000;
/// The same bit from a rain wall: the squid was dissolved, the fence's owner in bits 16..19.
inline constexpr int pfDISSOLVED = pfKILL_COMMAND;
inline constexpr int pfLEAVE_GRAPHS = 0x2000000;
inline constexpr int pfBOMBED = 0x4000000; ///< with pfKILLED: the attacker was a bomb

/// Genus bits of the structures: residence, geyser, dais, emplacement, factory, vortex.
inline constexpr uint32_t STRUCTURE_GENUS_MASK = 0x50444200;

/// Genus bits of the squids that mark the spot grid under their footprint (with the
/// structures); the low byte of the genus is the spot bits a squid puts there.
inline constexpr uint32_t SPOT_GENUS_MASK = 0x400FF;
inline constexpr uint32_t SPOT_BITS_GENUS_MASK = 0xFF;

/// Bits of a surface squid's q word: a structure stands beside it on an island (paths
/// going over it cost more), unless the second bit lifts that.
inline constexpr int16_t Q_BESIDE_STRUCTURE = 0x2;
inline constexpr int16_t Q_BESIDE_STRUCTURE_LIFTED = 0x4;

/// Answers of `checkHalt` and `arrive` to the path processes.
inline constexpr int haltNO = 10;
inline constexpr int haltYES = 11;
inline constexpr int haltALREADY_DEAD = 12;
inline constexpr int pathKILL = 1000;
inline constexpr int pathALREADY_DEAD = 1001;
inline constexpr int pathLINGER = 1002;

/// Every field that survives a change of a squid's class. World squids use them all;
/// forms use the links and keep their own state after them.
struct SquidCommon
{
    uint16_t next = 0;     ///< next squid of the free list, hash chain or contained list
    uint16_t head = 0;     ///< first squid of this squid's contained list
    int16_t r = 0;         ///< island id of island pieces; a class word otherwise
    uint8_t typeNum = 0;
    uint8_t listFlags = 0;
    int16_t q = 0;         ///< the class's own word
    uint16_t parentSid = 0; ///< container while contained
    uint16_t prevSid = 0;   ///< previous sibling in the container's list (0 for the first)
    float x = 0.0f;         ///< position in tiles
    float y = 0.0f;
    uint16_t pixelX = 0;
    uint16_t pixelY = 0;
    int16_t hitPoints = 0;
    uint8_t graphNum = 0;   ///< connectivity graph of a surface squid (254 none)
    int8_t hashLevel = 0;
    uint8_t owner = 0;
    int8_t depth = 0;
    uint8_t frame = 0;
    uint8_t stateFlags = 0;
};

/// The base of every squid. Objects exist only in their table entries (squidTable.h);
/// a squid's sid is its entry's index.
class Squid : public SquidCommon
{
public:
    Squid() = default;
    Squid(const Squid&) = delete;
    Squid& operator=(const Squid&) = delete;
    virtual ~Squid() = default;

    // --- identity and flags -------------------------------------------------------
    int getSid() const;
    /// A real table entry (not sid 0, inside the table).
    bool isValid() const;
    int getType() const { return typeNum; }
    RiftType* getRiftType() const { return ::getType(typeNum); }
    uint32_t getGenus() const { return getRiftType()->genus; }
    uint32_t getTypeFlags() const { return getRiftType()->typeFlags; }
    const char* getTypeName() const { return getRiftType()->name.c_str(); }
    bool isForm() const { return typeNum < firstObjectType; }
    bool isClientSid() const;
    /// The owner is a player 1..8 whose record carries a brain of this process.
    bool isComputerOwned() const;

    bool isFree() const { return listFlags & lfFREE; }
    bool isDead() const { return listFlags & lfDEAD; }
    bool isVoid() const { return listFlags & lfVOID; }
    bool isContained() const { return listFlags & lfCONTAINED; }
    int getListFlags() const { return listFlags; }
    bool isAbstract() const { return stateFlags & sfABSTRACT; }
    bool isAstral() const { return stateFlags & sfASTRAL; }
    bool isSelected() const { return stateFlags & sfSELECTED; }
    bool isInWorld() const { return stateFlags & sfINWORLD; }

    int getNext() const { return next; }
    int getHead() const { return head; }
    int getQ() const { return q; }
    void setQ(int value) { q = static_cast<int16_t>(value); }

    int getParentSid() const { return parentSid; }
    int getPrevSid() const { return prevSid; }
    void setParentSid(int sid) { parentSid = static_cast<uint16_t>(sid); }
    void setPrevSid(int sid) { prevSid = static_cast<uint16_t>(sid); }
    Squid& getParent() const;

    /// The world-squid view of this squid, or null for a form.
    virtual MainSquid* asMainSquid() { return nullptr; }

    // --- virtual operations ---------------------------------------------------------
    /// Destroys the squid: contents first, transmission, depop, hooks, sid release.
    virtual void destroySquid(int popFlags);
    /// Hook at the start of a destroy; every override ends by calling its base.
    virtual void onDestroy(int popFlags);
    /// Hook after the squid left the world; overrides end by calling the base.
    virtual void postDestroy(int popFlags);
    /// Told that its container is being destroyed.
    virtual void onContainerDestroy(int containerSid) {}
    /// Hook at the end of every pop; overrides end by calling the base.
    virtual void postPop(int popFlags);
    /// A squid was put into (how 1) or taken out of (how 2) the contained list.
    virtual void onContentsChanged(int sid, int how) {}
    virtual void onCreate();
    virtual void onTake();
    /// Status of a first pop: 1 real, else 2 for Abstract plus 4 for Astral.
    virtual int getStatus() const;
    /// A squid this one watches through a depend link is going.
    virtual void onWatchedEvent(int watchedSid, int dependFormSid) {}
    virtual int checkHalt() { return haltNO; }
    virtual int arrive(int a, int b) { return pathKILL; }
    virtual void onPathStarted() {}
    virtual void onPathRequested(int a, int b, BaseProcess* process) {}
    /// Takes the squid out of the world.
    virtual void depop(int popFlags);
    /// Puts it back at its own position.
    virtual void pop(int popFlags);
    /// Puts the squid into another squid (forms); a world squid reports.
    virtual void putInto(int intoSid, int popFlags);
    /// Fills the state record; answers its length.
    virtual int writeStatePacket(uint8_t* buffer, int full);
    /// Fills the destroy record; answers its length.
    virtual int writeDestroyPacket(uint8_t* buffer, int arg, int popFlags);
    /// Periodic callback of a regular process; answers the next interval in seconds.
    virtual float handleMessage(int kind, int param, float interval) { return interval; }
    /// Saved with the fort template.
    virtual int isSaved();
    /// Nothing for world squids; forms report.
    virtual void checkWorldOnly() {}
    /// Display text of the squid's type.
    virtual const char* getDescription();
    /// A context-menu command; answers 1 when handled.
    virtual int doMenuCommand(const InputEvent& event);
    /// Debug dump at trace level 29.
    virtual void dump();

    // --- life operations --------------------------------------------------------------
    /// End of every pop: transmission decisions, then postPop.
    void popDone(int popFlags);
    /// Puts a form at the head of a squid's contained list.
    void insertInto(int intoSid, int popFlags);
    /// Takes a contained squid out of its parent's list.
    void removeFromParent();
    /// Re-binds the squid to the class of another type with the same footprint,
    /// keeping the common fields. The old object ends: continue with the answer.
    Squid* changeType(int newType);
    /// Writes a record of this squid into the transmit buffer and sends it.
    void transmit(int dest, int kind, int arg, int popFlags);

    // --- contents ----------------------------------------------------------------------
    int addContainedType(int contentType, int q, int contentFlags, int allocFlags, int value);
    int findContainedType(int flagsMask, int contentType, int n) const;
    int findContainedTypeNum(int flagsMask, int contentType, int n) const;
    int findContainedByTypeFlags(int flagsMask, uint32_t typeFlags, int n) const;
    int countContainedType(int flagsMask, int contentType) const;
    static void destroyContents(int sid, int flagsMask);
    BaseProcess* findRegularProcess(int key) const;
    BaseProcess* findRegularProcessMasked(int mask, int value) const;
    int checkForms() const;
    /// The altar standing on this squid's tile, 0 when none.
    int findAltarHere() const;
    /// The dais standing on this squid's tile, 0 when none.
    int findDaisHere() const;
    /// The squid's picture at a screen point: null shapes are the type's, frame -1 the
    /// current one; an Invisible squid shows only to its owner, as a ghost.
    void drawShape(int x, int y, const void* shapes, int frame);

protected:
    /// Base line of a dump.
    void dumpBaseLine();
    /// Marks a hook chain (onDestroy, postDestroy, postPop) complete.
    static void markChainComplete();
};

/// While set, squid dumps go here line by line instead of to the trace (the dump file).
extern void (*squidDumpSink)(const std::string& text);

/// One dump line: to the sink when one is set, else to the trace at level 29.
template <class... A>
void squidDumpLine(const char* format, const A&... args)
{
    if (squidDumpSink)
        squidDumpSink(formatString(format, args...));
    else
        trace(29, format, args...);
}

/// Runs a hook chain call and checks that the base version was reached.
class HookChainCheck
{
public:
    explicit HookChainCheck(const char* text);
    ~HookChainCheck();
    HookChainCheck(const HookChainCheck&) = delete;
    HookChainCheck& operator=(const HookChainCheck&) = delete;

private:
    const char* text_;
    bool saved_;
};
