/// @file The search for the squids a piece connects to, around its footprint.
#pragma once

#include <cstdint>

#include "world/BoardCoord.h"
#include "world/SquidFinder.h"

class CanonDecoder;
struct IntList;

/// Flags of ConnectionFinder.
inline constexpr int cfNO_CONNECTION_TEST = 0x1; ///< skip the letters' connection test
inline constexpr int cfANY_SQUID = 0x2;          ///< also squids that are not surfaces
inline constexpr int cfSKIP_ABSTRACT = 0x4;
inline constexpr int cfBORDER_WALK = 0x8; ///< walk the sid grid around the piece

/// The squids next to a piece (a squid, a type at a point, or a canon cell) that
/// connect to it. Nothing is found when every tile under the piece is a structure's
/// interior. The border walk returns each sid once.
class ConnectionFinder : public SquidFinder
{
public:
    int initForSquid(int sid, int flags);
    int initForType(const BoardCoord& point, int rotation, int typeNum, int frame, int flags);
    int initForCanon(const CanonDecoder& cd, int flags);

    int accept(Squid& squid) override;
    int next() override;

    /// Sids the border walk remembers; a piece's ring never holds more.
    static constexpr int MAX_RETURNED = 128;

private:
    int start();
    int walkNext();
    bool returnedBefore(int sid) const;

    int typeNum_ = 0;
    int frame_ = 0;
    int flags_ = 0;
    BoardRect rect_;
    BoardCoord origin_;
    int walkX_ = 0, walkY_ = 0;
    int walkX0_ = 0, walkY0_ = 0, walkX1_ = -1, walkY1_ = -1;
    uint16_t returned_[MAX_RETURNED] = {};
    int returnedCount_ = 0;
};

/// For a bridge piece, the number of squids connected to it around its border (each
/// also appended to list while it has room); 0 for other squids.
int countBridgeConnections(int sid, IntList* list);
