/// @file Money: one number for the local player; costs are the types' own.
#include "pieces/money.h"

#include "core/MemStream.h"
#include "world/RiftType.h"

namespace
{
float localMoney = 0.0f;
} // namespace

float getMoney() { return localMoney; } // STAND-IN: no money display to refresh
void setMoney(float money) { localMoney = money; } // STAND-IN
void addMoney(float delta) { setMoney(getMoney() + delta); } // STAND-IN: no fort-mode cap, no computer player's share
bool canAfford(float) { return true; } // STAND-IN
float getTypeCost(int) { return 0.0f; } // STAND-IN
float getInvestedCost(int typeNum, int) { return getType(typeNum)->cost; } // STAND-IN: levels not counted
float getSalvageValue(int typeNum, int) { return getType(typeNum)->cost / 2.0f; } // STAND-IN
void saveMoney(MemStream& out) { out.writeInt32(static_cast<int32_t>(getMoney())); } // STAND-IN: the value as it stands
void loadMoney(MemStream& in) { in.readInt32(); } // STAND-IN: the money keeps its value
