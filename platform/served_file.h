/// @file Files handed to a network peer: a regular file opened for reading without
/// blocking on special files or following a last symbolic link, and sent from the
/// kernel's copy straight to a socket.
#pragma once

#include <cstdint>

/// Opens a native path for reading; -1 unless it is a regular file. The size goes to
/// size.
int platformOpenRegularFile(const char* nativePath, int64_t* size);
void platformCloseFile(int handle);
/// Sends up to count bytes of the file from offset to a socket without waiting:
/// answers the bytes sent (0 when the socket would block), -1 on failure.
int64_t platformSendFile(int socketHandle, int fileHandle, int64_t offset, int64_t count);
/// Ends the sending half of a connection (the peer then reads the end of the stream).
void platformShutdownSend(int socketHandle);
