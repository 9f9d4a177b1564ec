/// @file Text that a peer sent, made safe to show: it is shown as it reads, never as
/// mark-up, a configuration reference, a command or an argument separator.
#pragma once

/// Copies at most size - 1 characters of a peer's text into dst: control characters
/// are dropped; the escape, reference, command and argument characters of tells and
/// configuration texts ("~", "`", "{", "}", "$", "(", ")", ",") become "_".
void copyPeerText(char* dst, int size, const char* src);
