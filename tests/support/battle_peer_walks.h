/// @file The battle peer's commands of walking units: a carrier placed on the game
/// server, move orders as a player gives them, and the report of a walk as this peer
/// replays it (its pose at fixed times since its start, where the unit stood as the
/// frames passed those times, and where it ended).
///
///   unit OWNER            (game server) a sun walker on walkable land with a goal on its
///                         graph: "UNIT sid x y goalX goalY"
///   order SID X Y         packet 64 to the game server, as the player's click sends it
///   find TYPENAME         "FOUND sid:type ..." of the live server squids of the type
///   cargo SID TYPENAME    (game server) the unit carries a piece of the type: "CARGO sid"
///   kill SID              (game server) the squid is destroyed by a hit: "KILLED sid"
///   track SID             reports the unit's walks from now on:
///     "WALK sid vertices duration speed"   when a walk starts on this peer
///     "POSE sid k x y"                     its pose k * 0.25 s after its start
///     "AT sid k since x y"                 the unit's position at the first frame
///                                          at least k * 0.25 s after the start
///     "ARRIVED sid x y duration"           the walk arrived (or ended) here
#pragma once

#include "core/clock.h"
#include "units/carrier.h"
#include "units/pathprocess.h"
#include "world/MainSquid.h"
#include "world/RiftType.h"
#include "world/SquidHash.h"
#include "world/forms.h"
#include "world/path.h"
#include "world/spot.h"
#include "world/squidTable.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace walkpeer
{

using Report = std::function<void(const std::string&)>;

inline constexpr double SAMPLE_STEP = 0.25;

inline std::string format(const char* f, double a, double b, double c = 0, double d = 0, double e = 0)
{
    char line[160];
    std::snprintf(line, sizeof line, f, a, b, c, d, e);
    return line;
}

inline bool walkableTile(int x, int y)
{
    return (Spot::get(x, y) & 0x06) != 0 && getGridSid(x, y) != 0 && !(Spot::get(x, y) & 0x18);
}

/// A walkable tile and a goal on its graph that is neither straight nor diagonal from
/// it, so the walk turns; false when the board has none.
inline bool findWalk(int& sx, int& sy, int& gx, int& gy)
{
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
        {
            if (!walkableTile(x, y))
                continue;
            for (int dy : {3, -3, 2, -2})
                for (int dx : {7, -7, 6, -6, 5, -5})
                    if (walkableTile(x + dx, y + dy) && isSameGraphAt(x + 0.5f, y + 0.5f, x + dx + 0.5f, y + dy + 0.5f) &&
                        findPath(nullptr, x + 0.5f, y + 0.5f, x + dx + 0.5f, y + dy + 0.5f, 0, 0))
                    {
                        sx = x, sy = y, gx = x + dx, gy = y + dy;
                        return true;
                    }
        }
    return false;
}

struct Track
{
    int sid = 0;
    int formSid = 0;      ///< the walk reported now (0 none)
    double start = 0.0;   ///< its first vertex's time on this peer
    double duration = 0.0;
    int nextSample = 0;
    bool done = true;
};

inline std::vector<Track>& tracks()
{
    static std::vector<Track> all;
    return all;
}

inline MainSquid* liveUnit(int sid)
{
    if (sid <= 0 || sid >= numSquids)
        return nullptr;
    Squid& s = *getSquid(sid);
    return s.isFree() || s.isDead() ? nullptr : s.asMainSquid();
}

/// One frame of every tracked unit.
inline void trackFrame(const Report& say)
{
    for (Track& t : tracks())
    {
        MainSquid* unit = liveUnit(t.sid);
        PathProcess* p = unit ? getPathProcess(t.sid) : nullptr;
        if (p && p->formSid != t.formSid && p->path.nVert > 0)
        {
            t.formSid = p->formSid;
            t.start = p->path.times[0];
            t.duration = p->path.times[p->path.nVert - 1] - t.start;
            t.nextSample = 0;
            t.done = false;
            say("WALK " + std::to_string(t.sid) + " " + std::to_string(p->path.nVert) +
                format(" %.6f %.4f", t.duration, unit->getRiftType()->speed));
            for (int k = 0; k * SAMPLE_STEP <= t.duration + SAMPLE_STEP; ++k)
            {
                BoardCoord pos;
                float heading = 0.0f;
                p->poseAt(t.start + k * SAMPLE_STEP, pos, heading);
                say("POSE " + std::to_string(t.sid) + " " + std::to_string(k) + format(" %.5f %.5f", pos.x, pos.y));
            }
        }
        if (t.done || !unit)
            continue;
        const double since = frameGameTime - t.start;
        for (; t.nextSample * SAMPLE_STEP <= since && t.nextSample * SAMPLE_STEP <= t.duration; ++t.nextSample)
            say("AT " + std::to_string(t.sid) + " " + std::to_string(t.nextSample) +
                format(" %.5f %.5f %.5f", since, unit->x, unit->y));
        if (!p || p->formSid != t.formSid || p->arrived)
        {
            t.done = true;
            say("ARRIVED " + std::to_string(t.sid) + format(" %.5f %.5f %.6f", unit->x, unit->y, t.duration));
        }
    }
}

/// The walk commands; answers whether the line was one.
inline bool command(const std::string& line, bool isServer, const Report& say)
{
    if (isServer && line.rfind("unit ", 0) == 0)
    {
        int sx = 0, sy = 0, gx = 0, gy = 0;
        Squid* s = findWalk(sx, sy, gx, gy) ? createSquid(sunWalkerType, allocSERVER) : nullptr;
        MainSquid* m = s ? s->asMainSquid() : nullptr;
        if (!m)
        {
            say("UNIT 0");
            return true;
        }
        m->setOwner(std::atoi(line.c_str() + 5));
        m->popTo(sx + 0.5f, sy + 0.5f, 0);
        say("UNIT " + std::to_string(m->getSid()) + format(" %.1f %.1f %.1f %.1f", sx + 0.5, sy + 0.5, gx + 0.5, gy + 0.5));
    }
    else if (line.rfind("order ", 0) == 0)
    {
        int sid = 0;
        float x = 0.0f, y = 0.0f;
        if (std::sscanf(line.c_str() + 6, "%d %f %f", &sid, &x, &y) == 3)
            sendMoveOrder(sid, x, y, 0);
    }
    else if (line.rfind("find ", 0) == 0)
    {
        const int type = findTypeNum(line.c_str() + 5);
        std::string found = "FOUND";
        for (int sid = FIRST_SERVER_SID; type > 0 && sid < numSquids; ++sid)
            if (MainSquid* m = liveUnit(sid); m && m->getType() == type)
                found += " " + std::to_string(sid) + ":" + std::to_string(type);
        say(found);
    }
    else if (isServer && line.rfind("cargo ", 0) == 0)
    {
        char name[64] = {};
        int sid = 0;
        MainSquid* m = std::sscanf(line.c_str() + 6, "%d %63s", &sid, name) == 2 ? liveUnit(sid) : nullptr;
        const int type = m ? findTypeNum(name) : 0;
        if (m && type > 0)
            m->addContainedType(type, 0, CFF_CARGO, 0, 0);
        say("CARGO " + std::to_string(m && type > 0 ? sid : 0));
    }
    else if (isServer && line.rfind("kill ", 0) == 0)
    {
        const int sid = std::atoi(line.c_str() + 5);
        if (MainSquid* m = liveUnit(sid))
            m->destroySquid(pfKILLED);
        say("KILLED " + std::to_string(sid));
    }
    else if (line.rfind("track ", 0) == 0)
    {
        Track t;
        t.sid = std::atoi(line.c_str() + 6);
        tracks().push_back(t);
    }
    else
        return false;
    return true;
}

} // namespace walkpeer
