/// @file Monitor alerts: a program left in the lobby writes the time of day into the
/// chat every three minutes, greets arriving players and calls its owner back to the
/// window (the options "monitor" and "alert").
#pragma once

/// Seconds between two time lines.
constexpr double MONITOR_INTERVAL = 180.0;

/// Once per game frame: the time line when it is due (nothing while both options are 0).
void monitorTick();
/// A player of that handle arrived in the lobby (the local player's own handle: the
/// local player arrived).
void sendMonitorMessage(const char* handle);
/// When the next time line is due (0: none is scheduled).
double monitorDueTime();
