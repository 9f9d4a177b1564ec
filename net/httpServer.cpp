/// @file The HTTP file server: not available yet, so it never starts.
#include "net/httpServer.h"

int loadMimeTypes(const char* path)
{
    return 0;
}
void* startHttpServer(int port, const char* rootPath)
{
    return nullptr;
}
void stopHttpServer() {}
