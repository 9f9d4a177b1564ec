/// @file The brain's economy and units: its production plan, carriers, factories and
/// priest.
#include "ai/Ai.h"

#include "net/Player.h"
#include "pieces/Mana.h"
#include "world/RiftType.h"
#include "world/forms.h"
#include "world/squidTable.h"

#include <algorithm>

void Ai::buyCarriers() {} // STAND-IN
void Ai::runPriest() {} // STAND-IN
void Ai::runCarriers() {} // STAND-IN

bool Ai::siteScanRunning() const // STAND-IN: no site scan runs
{
    return false;
}
