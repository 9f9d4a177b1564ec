/// @file The dais's frames: the ritual stage at both edges of each 11-frame stage above
/// every level's base frame, and the level of a dais from its frame or its burning
/// orientation.
#include "pieces/dais.h"

#include <gtest/gtest.h>

namespace
{

TEST(DaisFrames, EachStationsStageSpansElevenFramesAboveTheLevelsBase)
{
    struct Case
    {
        int level, frame, stage;
    } cases[] = {
        {1, 3, 0},   {1, 13, 0},  {1, 14, 1},  {1, 24, 1},  {1, 25, 2},  {1, 35, 2},
        {1, 36, 3},  {1, 46, 3},  {1, 47, 4},  {1, 57, 4},  {1, 58, 5},  {1, 63, 5},
        {1, 2, 0},   {1, 0, 0},   // below the base: still the first station
        {2, 64, 0},  {2, 74, 0},  {2, 75, 1},  {2, 107, 3}, {2, 108, 4}, {2, 118, 4},
        {2, 119, 5}, {3, 120, 0}, {3, 130, 0}, {3, 131, 1}, {3, 174, 4}, {3, 175, 5},
        {0, 14, 1},  {4, 14, 1},  // a level outside 1..3 counts as the first
    };
    for (const Case& c : cases)
        EXPECT_EQ(daisStageOfFrame(c.level, c.frame), c.stage) << "level " << c.level << " frame " << c.frame;
}

TEST(DaisFrames, ALevelComesFromTheBurningOrientationElseFromTheFrame)
{
    struct Case
    {
        int orientation, frame, level;
    } cases[] = {
        {0, 3, 1},   {0, 63, 1},  {0, 64, 2},  {0, 119, 2}, {0, 120, 3}, {0, 174, 3},
        {13, 120, 1}, {12, 3, 2}, {11, 3, 3},  // burning keeps its level whatever the frame
        {10, 3, 1},  {10, 64, 2}, {14, 120, 3}, // collapsed and others: the frame decides
    };
    for (const Case& c : cases)
        EXPECT_EQ(daisLevelOf(c.orientation, c.frame), c.level)
            << "orientation " << c.orientation << " frame " << c.frame;
    for (int level = 1; level <= 3; ++level)
        EXPECT_EQ(daisLevelOf(0, daisLevelBaseFrame(level)), level);
}

} // namespace
