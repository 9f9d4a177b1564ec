/// @file The chat system as the shell sees it.
#pragma once

/// Creates the chat system and registers its "format" command.
void initChatSystem();
/// Shows or hides the chat window's input line.
void toggleChatInput();
