/// @file The chat system: no chat window yet; lines go to the trace.
#include "net/chat.h"

#include "core/standInCalls.h"
#include "core/trace.h"

void initChatSystem() {}  // STAND-IN
void toggleChatInput() {} // STAND-IN
bool isChatInputShown() { return false; } // STAND-IN
void refreshChatGump(int) { noteStandInCall("refreshChatGump"); } // STAND-IN
void showChatGump() {} // STAND-IN
void hideChatGump() { noteStandInCall("hideChatGump"); } // STAND-IN
void chatPrintf(const char* text) { trace(29, "%s", text); } // STAND-IN
void chatPrintfAs(const TextContext&, const char*) {} // STAND-IN: not the trace, which mirrors itself here
void openChatLog(const char*) {} // STAND-IN
void loadNewsTime() { noteStandInCall("loadNewsTime"); } // STAND-IN
void updateChatRankIcons() {} // STAND-IN
void registerChatCommand(const char*, int (*)(const char*), int) {} // STAND-IN
void ignoreSubId(int) {}   // STAND-IN
void unignoreSubId(int) {} // STAND-IN
bool isSubIdIgnored(int) { return false; } // STAND-IN
int validateChatRecipients(const char*) { return 0; } // STAND-IN: no chat system, so no name resolves
