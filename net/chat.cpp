/// @file The chat system: no chat window yet.
#include "net/chat.h"

void initChatSystem() {}
void toggleChatInput() {}
