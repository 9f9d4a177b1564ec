/// @file The transceiver table: empty until the network lands.
#include "net/mxtrans.h"

void initTransceivers() {}
void flushTransceivers() {}
void pumpTransceivers() {}
int isTransceiverOpen(int id)
{
    return 0;
}
