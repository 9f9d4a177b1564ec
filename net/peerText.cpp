/// @file Peer text made plain.
#include "net/peerText.h"

#include <cstring>

// Dropped characters take no room in dst, since n grows only when one is stored; a null src gives
// an empty text.
void copyPeerText(char* dst, int size, const char* src)
{
    if (!dst || size <= 0)
        return;
    int n = 0;
    for (const char* c = src ? src : ""; *c && n < size - 1; ++c)
    {
        const unsigned char u = static_cast<unsigned char>(*c);
        if (u < 0x20 || u == 0x7F)
            continue;
        dst[n++] = std::strchr("~`{}$(),", u) ? '_' : static_cast<char>(u);
    }
    dst[n] = '\0';
}
