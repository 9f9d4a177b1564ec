/// @file The optional HTTP file server, run on a thread of its own.
#pragma once

/// Reads the MIME file (lines of a type and its extensions, '#' comments).
int loadMimeTypes(const char* path);
/// Starts the server thread; null when it could not start.
void* startHttpServer(int port, const char* rootPath);
/// Asks the server thread to stop.
void stopHttpServer();
