/// @file Iterators over squids: the area search of the squid hash over a tile
/// rectangle, the walk of one squid's contained list, and the lookups built on them.
#pragma once

#include <cstdint>

#include "world/BoardCoord.h"

class Squid;
class DependForm;
class ProcessForm;

/// Iterates the squids in the world whose footprints meet a tile rectangle, level by
/// level of the hash, skipping Astral squids. Nothing is allocated. The next link is
/// read before a squid is handed out, so the squids already passed may be destroyed.
class SquidFinder
{
public:
    SquidFinder() = default;
    SquidFinder(const SquidFinder&) = delete;
    SquidFinder& operator=(const SquidFinder&) = delete;
    virtual ~SquidFinder() = default;

    /// Whether a squid whose footprint meets the rectangle is handed out.
    virtual int accept(Squid& squid) { return 1; }
    /// Moves to the next accepted squid: nonzero while one is found (`current`), 0 at the end.
    virtual int next();

    /// Tiles x1..x2 by y1..y2 (inclusive; x2 or y2 of -1 mean the board's far edge,
    /// bounds are clamped to the board), then the first accepted squid.
    int init(int x1, int y1, int x2, int y2);

    int current = 0;         ///< the squid handed out; 0 at the end
    bool skipLevel0 = false; ///< only island and bridge pieces live at level 0
    int footFlags = 0;       ///< bit 0: the type's height is part of the footprint

protected:
    /// The base step of the area search.
    int nextInArea();

private:
    void enterLevel(int level);
    bool advanceCell();
    bool meetsRect(const Squid& s) const;

    int x1_ = 0, y1_ = 0, x2_ = -1, y2_ = -1;
    int level_ = 4;
    int column0_ = 0, column1_ = -1, row0_ = 0, row1_ = -1;
    int column_ = 0, row_ = 0;
    int nextSid_ = 0;
};

/// The first squid of a type on the tile of a point (rounded down), else 0.
int findSquid(const BoardCoord& point, int typeNum);
/// The first squid whose genus has a bit of the mask on the tile of the point, else 0.
int findSquidByGenus(const BoardCoord& point, uint32_t genusMask);
/// The same over the square of whole tiles from the point rounded up, +/- radius.
int findSquidByGenusNear(const BoardCoord& point, int radius, uint32_t genusMask);
int findSquidOfTypeNear(const BoardCoord& point, int radius, int typeNum);

/// Walks one squid's contained list, reading the next link before handing a squid out.
class ContainedFinder
{
public:
    ContainedFinder() = default;
    ContainedFinder(const ContainedFinder&) = delete;
    ContainedFinder& operator=(const ContainedFinder&) = delete;
    virtual ~ContainedFinder() = default;

    /// Whether a squid of the walk is handed out (the plain walk takes every one).
    virtual int filter(Squid& squid) { return 1; }

    /// Content forms only; nonzero while one was found (`current`).
    int firstContent(int sid);
    int nextContent();
    /// Forms only (type numbers below the first object type).
    int firstForm(int sid);
    int nextForm();

    bool isDepend() const;
    bool isProcess() const;
    /// The current squid as that form; null (reported) when it is another kind.
    DependForm* getDependForm() const;
    ProcessForm* getProcessForm() const;

    int current = 0;

private:
    int step(bool forms);
    int next_ = 0;
};

/// A contained walk that hands out depend forms only.
class DependFinder : public ContainedFinder
{
public:
    int filter(Squid& squid) override;
};

/// The n-th (from 0) content form of sid with that content type; with destroy it is
/// destroyed (on the game server, or when it has a client sid) and 0 is answered.
int findContentOfType(int sid, int contentType, int n, bool destroy);
/// The same over the whole contained list by type number, dead squids skipped.
int findChildOfType(int sid, int typeNum, int n, bool destroy);
/// Kills (pfDONT_TRANSMIT) the processes attached to sid through process forms: all of
/// them for processType 0, else those of that type.
void killAttachedProcesses(int sid, int processType);
