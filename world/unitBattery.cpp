/// @file Batteries: the mana range, the meltdown item and the meltdown request checked
/// on the game server (which also lights the fuse of a player's own unarmed bomb); and
/// the registration of the unit classes.
#include <cmath>

#include "core/commands.h"
#include "core/InputEvent.h"
#include "net/Player.h"
#include "ui/menu.h"
#include "core/state.h"
#include "core/trace.h"
#include "core/xlat.h"
#include "net/MxPacket.h"
#include "net/packetCatalogue.h"
#include "net/mxtrans.h"
#include "pieces/bombs.h"
#include "world/squidTable.h"
#include "world/unit.h"

float batteryRange = DEFAULT_BATTERY_RANGE;
float batteryRangeSquared = DEFAULT_BATTERY_RANGE * DEFAULT_BATTERY_RANGE;

void setBatteryRange(float range)
{
    batteryRange = range;
    batteryRangeSquared = range * range;
}

bool withinProducerReach(const MainSquid& producer, float cx, float cy, float halfDiagonalSquared)
{
    int footX = 1, footY = 1;
    producer.getFootSize(footX, footY);
    const float dx = (producer.x - static_cast<float>(footX) * 0.5f) - cx;
    const float dy = (producer.y - static_cast<float>(footY) * 0.5f) - cy;
    return dx * dx + dy * dy < halfDiagonalSquared + batteryRangeSquared;
}

int Battery::suppliesMana(float x1, float y1, float x2, float y2, float cx, float cy, float halfDiagonalSquared,
                          uint32_t genus)
{
    return withinProducerReach(*this, cx, cy, halfDiagonalSquared) ? 1 : 0;
}

void Battery::buildMenu()
{
    const int me = myPlayerId();
    if (!inSingle && me > 0 && owner == me)
        addMenuItem(translateText("Meltdown!"), cmdMeltdown, getSid(), 1, getMaxHitPoints() / 2 < hitPoints ? 1 : 0);
    Damageable::buildMenu();
}

int Battery::doMenuCommand(const InputEvent& event)
{
    if ((event.code & 0x03FFFFFF) == (cmdMeltdown & 0x03FFFFFF))
    {
        const int sid = getSid();
        uint8_t record[MxDetonate::FIXED_SIZE];
        MxDetonate request(record, sizeof record);
        request.sid(static_cast<uint16_t>(sid));
        sendToTransceiver(GAME_SERVER_ID, request.packet());
    }
    return MainSquid::doMenuCommand(event);
}

bool mayDetonate(int player, int sid)
{
    MainSquid* m = getMainSquid(sid);
    if (player < FIRST_REAL_PLAYER || player > LAST_REAL_PLAYER || !m || m->isFree() || m->isDead() || m->isForm())
        return false;
    return m->getOwner() == player && (m->getGenus() & gBATTERY) && m->getMaxHitPoints() / 2 < m->getHitPoints();
}

void handleDetonatePacket(int transceiverId, MuxletStream* stream, MxPacket* packet)
{
    if (!packet || packet->type() != MxDetonate::TYPE || packet->length() != MxDetonate::FIXED_SIZE)
    {
        trace(19, "meltdown record: bad length, dropped\n");
        return;
    }
    const int sid = MxDetonate(packet).sid();
    // Only the owner may melt a battery down, and only while the menu would offer it;
    // the same request of a player's own bomb that lies unarmed lights its fuse.
    if (boss && mayDetonate(transceiverId, sid))
        meltDown(sid);
    else if (boss && mayArmBomb(transceiverId, sid))
        armBombEverywhere(sid);
    else
        trace(19, "meltdown of sid %d from connection %d refused\n", sid, transceiverId);
}

void registerUnitClasses()
{
    setSquidFactory(residenceType, &buildSquidClass<Residence>);
    for (int type : {windBatteryType, rainBatteryType, thunderBatteryType})
        setSquidFactory(type, &buildSquidClass<Battery>);
}
