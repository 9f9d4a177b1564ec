/// @file Money and costs: the local player's money, the costs of types and what the
/// fort template keeps of them.
#pragma once

class MemStream;

/// The local player's money; setMoney refreshes the money display.
float getMoney();
void setMoney(float money);
/// The local money += delta.
void addMoney(float delta);
/// cost <= money.
bool canAfford(float cost);
/// The type's cost.
float getTypeCost(int typeNum);
/// What a type at a level has cost; a quarter of it is its salvage value.
float getInvestedCost(int typeNum, int level);
float getSalvageValue(int typeNum, int level);
/// The template's "Money" chunk: 4 bytes written, and consumed on reading.
void saveMoney(MemStream& out);
void loadMoney(MemStream& in);
