/// @file Money rules of destroyed and salvaged pieces, rank scaling of damage, and the
/// game server's debug commands that create and remove squids at a point.
#pragma once

/// Percent of a destroyed piece's invested cost paid to the player who destroyed it:
/// the battle's option, and this at every game reset.
constexpr int DEFAULT_KILL_REFUND_PERCENT = 25;
extern int killRefundPercent;
/// Nonzero while the running mission forbids salvage.
extern int denySalvage;

/// The value of the battle option "0%", "25%", "50%" or "100%"; -1 for another text.
int killRefundPercentFromOption(const char* text);

/// Damage scaled by the ranks of the attacking and the owning player.
int scaleByRank(int amount, int attackerPlayer, int ownerPlayer);
/// Pays the refund for a squid that goes (salvaged by its owner, or destroyed by player);
/// what is not refunded goes to the geyser budget.
void salvageSquid(int sid, int player, int salvaged);
/// Money a salvage of the squid brings; 0 for a type without a maximum of hit points.
int getSalvageRefund(int sid, int typeNum, int level);
/// The handler of the command Salvage.
void trySalvage(int sid);

/// The fields of a create-at text "(12x34)sunArcher/2#1".
struct CreateAtText
{
    int x = 0, y = 0;
    int typeNum = 0;
    int rotation = 0;
    int owner = 0;
};
/// Reads the text; false for a text whose coordinates, rotation or owner are out of
/// range (x, y 1..255, rotation 0, 2, 4 or 6, owner 0..8) or whose type is unknown
/// (an empty type name gives type 0).
bool parseCreateAtText(const char* text, CreateAtText& out);
/// The commands CreateAt and DestroyAt; only where the game server's authority is.
void bossCreateSquid(const char* text);
void bossKillArea(const char* text);
