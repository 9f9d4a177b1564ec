/// @file What the battle peer's command files share: the report line and the command
/// families kept apart from the main program.
#pragma once

#include <string>

namespace battlepeer
{

/// One report line on standard output, on a line of its own.
void say(const char* format, ...) __attribute__((format(printf, 1, 2)));

/// The laying commands; answers whether the line was one.
bool layCommand(const std::string& line);
/// The geyser and placement commands; answers whether the line was one.
bool geyserCommand(const std::string& line);
/// The gun commands; answers whether the line was one.
bool gunCommand(const std::string& line);
/// The computer-player commands; answers whether the line was one.
bool aiCommand(const std::string& line);
/// The bomb and meltdown commands; answers whether the line was one.
bool bombCommand(const std::string& line);
/// The aviary and flyer commands; answers whether the line was one.
bool flyerCommand(const std::string& line);
/// The workshop commands; answers whether the line was one.
bool workshopCommand(const std::string& line);

/// The temple commands; answers whether the line was one.
bool templeCommand(const std::string& line);
/// Once a frame: the ritual's stand-in for walks the board could not make.
void templeFrame();

/// The commands of a battle's end; answers whether the line was one.
bool endCommand(const std::string& line);
/// Once a frame, once asked for: the battle-end check and the posted commands.
void endFrame();

} // namespace battlepeer
