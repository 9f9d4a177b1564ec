/// @file Money and costs: the local player's money, the costs of types and what the
/// fort template keeps of them.
#pragma once

class MemStream;

/// Money of the local player at the start of a battle, and in fort mode and the fort
/// editor (where it never changes).
inline constexpr int BATTLE_START_MONEY = 6500;
inline constexpr float FORT_MONEY = 100000.0f;
/// The largest amount one transfer between players may carry: no piece costs, and no
/// gift gives, more.
inline constexpr int MAX_MONEY_TRANSFER = 100000;

/// The local player's money.
float getMoney();
/// Always in the fort editor; else cost <= money.
bool canAfford(float cost);
/// money := amount (the fort editor keeps its 100000); the money display is refreshed.
/// Answers the new money.
float setMoney(float amount);
/// money += delta (fort mode and the fort editor keep 100000); the local player's
/// computer player hears of the delta and the money display is refreshed. The money
/// may become negative: canAfford is the guard. Answers the new money.
float addMoney(float delta);
/// The type's cost.
float getTypeCost(int typeNum);
/// What a piece of the type at a level has cost in all: level x cost for an altar or
/// dais, (level + 1) x cost for any other piece; 0 below that.
float getInvestedCost(int typeNum, int level);
/// What salvaging it pays back: a quarter of it, the whole of it for a nugget.
float getSalvageValue(int typeNum, int level);
/// The template's "Money" chunk: the money as a 4-byte float. Loading skips the stored
/// value (a chunk too short for it is left alone) and sets the money by mode: 100000 in
/// fort mode, 6500 in a battle that is not being resumed and not a computer player's.
void saveMoney(MemStream& out);
void loadMoney(MemStream& in);
