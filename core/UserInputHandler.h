/// @file The parts of the input and command handler that share its per-event steps.
#pragma once

struct InputEvent;

/// A press of the virtual key (any modifiers), not a command.
bool isKeyPress(const InputEvent& e, int vk);
/// The character of a character event, -1 for any other event.
int characterOf(const InputEvent& e);
/// Every step of one event; answers true when the quit command was taken.
bool handleOneEvent(const InputEvent& e);
/// The command switch; answers true for the quit command.
bool handleCommandEvent(const InputEvent& e);
/// Forgets the bookmarks and the cycling index of the lay positions.
void clearShortcutState();
