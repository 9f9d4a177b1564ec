/// @file The optional HTTP file server: GET requests for the files of one directory
/// tree, answered one connection at a time on a thread of its own.
#pragma once

/// Reads the MIME file (lines of a type and its extensions, '#' comments); 0 when it
/// cannot be opened or a server runs (the tables then stay as they are), else 1.
int loadMimeTypes(const char* path);
/// Starts the server on the port (0: one the system chooses) for the files under
/// rootPath; null, traced, when there is no such directory or the port cannot be
/// listened on. The handle stands for the running server.
void* startHttpServer(int port, const char* rootPath);
/// Stops the server and waits for its thread; false for a null handle.
bool stopHttpServer(void* handle);
/// The port the server listens on.
int httpServerPort(void* handle);
/// Seconds a client has to send its request, and to take each part of the answer;
/// 10 unless a test shortens it.
extern double httpClientTimeout;
