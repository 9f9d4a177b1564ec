/// @file The chat system and the chat window as the rest of the program sees them.
#pragma once

struct TextContext;

/// Creates the chat system and registers its "format" command.
void initChatSystem();
/// Shows or hides the chat window's input line.
void toggleChatInput();
/// Whether the chat window's input line is shown (false without a chat window).
bool isChatInputShown();
/// Redraws the chat window and its input line; the input line is shown only when flag
/// is set or in metamap mode.
void refreshChatGump(int flag);
/// Shows the chat window.
void showChatGump();
void hideChatGump();
/// A line in the chat window (nothing when there is none).
void chatPrintf(const char* text);
/// A line in the chat window in the given text context instead of the window's own
/// (nothing when there is none).
void chatPrintfAs(const TextContext& context, const char* text);
/// Opens the chat log file of that name.
void openChatLog(const char* name);
/// Reads when the news were last seen.
void loadNewsTime();
/// Gives the chat the rank icons of the local player's core data.
void updateChatRankIcons();
/// Registers a chat dot command (the handler gets the rest of the line).
void registerChatCommand(const char* name, int (*handler)(const char* rest), int flag);
/// The chat's ignore list.
void ignoreSubId(int subId);
void unignoreSubId(int subId);
/// Whether the subscriber id is on the ignore list.
bool isSubIdIgnored(int subId);
/// 1 when every word of the names is a player or a channel of the chat, else 0 (0 also
/// without a chat system).
int validateChatRecipients(const char* names);
