/// @file Connectivity graphs: every surface squid (isles, bridges, connectors) belongs to
/// one numbered graph of the squids it is joined to, kept up to date as squids come and go.
#pragma once

#include <cstdint>

inline constexpr int MAX_GRAPHS = 251;         ///< usable graph numbers 0..250
inline constexpr int NO_GRAPH = 254;           ///< "no graph"
inline constexpr int NUM_GRAPH_RECORDS = 255;
inline constexpr int MAX_CONNECTIONS = 64;     ///< neighbours a join or a split looks at
inline constexpr int GRAPH_FILLER = 32253;     ///< the words of record 254

/// One graph record.
struct Graph
{
    uint16_t numSurface = 0; ///< surface squids that belong to it
    uint16_t inUse = 0;

    /// Trace line of the record at level 29.
    void dump() const;
};

/// The description of a surface squid that leaves its graph (the squid itself may be
/// going away).
struct SurfaceRemoval
{
    float x = 0, y = 0;
    int typeNum = 0;
    int direction = 0;
    int owner = 0;
    int frame = 0;
    float originX = 0, originY = 0;
};

/// Graphs are in use (from start-up on).
extern int graphsInUse;
/// Set while rebuildGraphs runs: a full table then does not start another rebuild;
/// and whether the running rebuild has run out of records.
extern bool rebuildingGraphs;
extern bool rebuildRanOut;

/// "init graphs": the table, then initGraphs.
void allocGraphs();
/// Records 0..250 cleared, record 0 (the scratch graph) in use, record 254 the filler.
void initGraphs();
/// Switches the graphs back on; the "no graph" number must be 254.
void enableGraphs(int noGraphNumber);
/// The first free record, marked in use; when all are in use the graphs are rebuilt
/// once first. 254 (reported) when none can be had.
int allocGraph();
/// Clears a record; 254 is ignored.
void freeGraph(int graphNum);
int countGraphs();
/// The record of a graph number; null for 254 and numbers outside 0..250.
Graph* graphRecord(int graphNum);

/// Graph of the squid on the tile (trunc(x + 0.9999), trunc(y + 0.9999)); 254 when
/// graphs are off, off the board or on an empty tile.
int getGraphNumAt(float x, float y);
/// 0 for sid 0; a surface squid's own graph; else the graph under its position
/// (`MainSquid::getGraphNum` of the game's pieces).
int getSidGraphNum(int sid);
Graph* getGraphAt(float x, float y);
Graph* getGraph(int sid);

/// Whether the squid lies on a graph that holds something of the player: a squid of the
/// player's list (any type) or an island the island list gives to the player (player 0:
/// always; another owner's squid only through alliances or "buildOnEnemyBridge").
bool isConnectedToPlayer(int sid, int player);

/// Joins a surface squid that came into the world to the largest neighbouring graph,
/// flooding the other neighbouring graphs into it; alone it gets a new graph.
void addToGraphs(int sid);
/// Moves the squid and every surface squid joined to it into graph g; answers how
/// many squids changed graph.
int floodGraph(int sid, int g);
/// A surface squid is going: its neighbours that fell apart get one graph per part.
void removeFromGraphs(const SurfaceRemoval& squid);
/// The surface squids under a structure's inner tiles leave their graphs.
void detachSurfaceUnder(int sid);
/// Gives graphs to the surface squids without one (every one with clear).
void rebuildGraphs(bool clear);
