/// @file The salvage item of a damageable squid's context menu.
#include <cstdio>

#include "core/ConfigInterface.h"
#include "core/commands.h"
#include "core/format.h"
#include "net/Player.h"
#include "ui/menu.h"
#include "core/state.h"
#include "core/xlat.h"
#include "world/Damageable.h"
#include "world/DamageableMoney.h"
#include "world/squidTable.h"

// Prices the squid with getSalvageRefund and appends one item whose command depends on the genus.
// Nothing is added for another player's squid, a nugget or in edit mode. While denySalvage is set,
// the item keeps its label but only sends the refusal.
void Damageable::showSalvageCost(int sid, int typeNum, int level)
{
    MainSquid* m = getMainSquid(sid);
    const RiftType* t = ::getType(typeNum);
    if (!m || !t || m->getOwner() != myPlayerId() || typeNum == nuggetType || inEditMode)
        return;
    const uint32_t genus = t->genus;
    // Types without a cost get no item, except vortexes and the growing rain blocker, whose refund
    // is 0.
    if (!(genus & gVORTEX) && typeNum != growingRainBlockerType && t->cost == 0.0f)
        return;
    const int v = getSalvageRefund(sid, typeNum, level);
    char label[160];
    // A negative refund is a charge, so it is shown with its sign turned.
    if (v < 0)
        xlatSnprintf(label, sizeof label, translateText("Salvage costs %d~[IfortGump.3]"), -v);
    else
        xlatSnprintf(label, sizeof label, translateText("Остат. стоим. %d~[IfortGump.3]"), v);
    if (currentMenuItemCount() > 0)
        addMenuSeparator();
    if (denySalvage)
    {
        addMenuTellItem(label, "DenySalvage", 1, 1);
        return;
    }
    char sidText[16];
    xlatSprintf(sidText, "%d", sid);
    // The vortex and factory items carry no sid, so it is left in this setting; cmdSalvage takes
    // it directly.
    setConfigString("global.salvageSid", sidText);
    if (genus & gVORTEX)
        addMenuTellItem(label, "SalvageVortex", 1, 1);
    else if (genus & gFACTORY)
        addMenuTellItem(label, "SalvageInf", 1, 1);
    else
        addMenuItem(label, cmdSalvage, sid, 1, 1);
}
