/// @file The lessons' view of the running game.
#pragma once

#include "units/tutorialLessons.h"

#include <functional>
#include <memory>

/// The game's own view; warning shows a tell the way the mission does and answers
/// whether it was shown.
std::unique_ptr<LessonWorld> makeGameLessonWorld(std::function<bool(const char*)> warning);
