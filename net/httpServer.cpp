/// @file The HTTP file server: not available yet, so it never starts.
#include "net/httpServer.h"

int loadMimeTypes(const char* path) // STAND-IN
{
    return 0;
}
void* startHttpServer(int port, const char* rootPath) // STAND-IN
{
    return nullptr;
}
void stopHttpServer() {} // STAND-IN
