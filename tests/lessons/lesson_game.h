/// @file The game for the lesson tests: the services of a headless game over a copy of
/// the generated data set, the main loop's passes on a clock of fixed frames, a lesson
/// begun as the start screen's list begins it, and what a player does to its tells.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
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

    std::filesystem::path home;
};

} // namespace lessontest
