/// @file The game for the lesson tests: the services of a headless game over a copy of
/// the generated data set, the main loop's passes on a clock of fixed frames, a lesson
/// begun as the start screen's list begins it, and what a player does to its tells.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

class TutorialMission;

namespace lessontest
{

class LessonGame : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    /// One pass of the main loop without window, sound or drawing: the state machine,
    /// the connections, the guide, the commands, the game frame.
    void frame();
    void frames(int count);
    /// Begins the mission "Lesson<n>" and runs frames until its first step's tell is
    /// shown; false when it never is.
    bool startLesson(int lesson);
    /// The running tutorial, null when none runs.
    TutorialMission* tutorial() const;
    /// The names of the tells the mission has shown, in order.
    std::vector<std::string> shownTells();
    /// Closes the tell box the mission showed last, as the player does.
    void closeTell();
    /// Closes every open dialog, as the player's buttons do.
    static void closeDialogs();

    // What the player's actions leave on the board, done on the game server, which the
    // local player of a lesson hosts.

    /// Lays the piece finished for the player on the island, at the place that takes it
    /// nearest the island's middle; answers its sid (0 when none takes it).
    int layOnIsland(int type, int island, int player = 1);
    /// Lays the piece finished for the player on a tile of the island without the
    /// placement test (a piece carried onto another's island); answers its sid.
    int layAt(int type, float x, float y, int player = 1);
    /// Lays single bridge pieces for the player in the open sky.
    void layBridges(int count);
    /// A straight row of bridge pieces for the player from the tile (x, y) stepping by
    /// (dx, dy) over the open sky until a tile of the island; false when something else
    /// stands in the way or the island is not met within the tiles.
    bool bridgeRow(int x, int y, int dx, int dy, int island, int tiles);
    /// A priest of nobody on the island; answers its sid.
    int neutralPriestOn(int island);
    /// The live world squids of the type, by sid.
    static std::set<int> squidsOf(int type);
    /// A squid of the type made and put on the board at the point for the owner.
    int makeSquidAt(int type, float x, float y, int owner);

    std::filesystem::path home;
};

} // namespace lessontest
