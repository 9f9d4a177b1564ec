/// @file The settings of a computer player: the record a brain is made from, its
/// defaults, the ability switches, and the mission keys it is read from.
#pragma once

#include <cstdint>

class Mission;

/// Bits of `AiSettings::abilities`; the names are in `AI_ABILITY_NAMES`, by bit.
enum AiAbility : int
{
    abFOCUS_ON_ATTACKERS = 0,
    abBUILD_BLOCKERS_WHEN_HARMED,
    abATTACH_TO_ENEMY_ISLAND,
    abSTOP_AT_DANGEROUS_GEYSERS,
    abCOLLECT_STORM_POWER,
    abENCIRCLE_ENEMY_ISLAND,
    abCONCENTRATE_FIRE,
    abREPEAT_SUCCESSFUL_DROPS,
    abCAPTURE_ENEMY_PRIEST,
    abBUILD_DAIS,
    abSACRIFICE_ENEMY_PRIEST,
    abUSE_PRIEST_TO_COLLECT,
    abBUILD_BRIDGES,
    NUM_AI_ABILITIES
};
extern const char* const AI_ABILITY_NAMES[NUM_AI_ABILITIES];

/// Goals of the driver, by number.
enum AiGoal : int
{
    goalNONE = 0,
    goalPLAYER,
    goalGEYSER,
    goalATTACK,
    goalHOOKUP,
    NUM_AI_GOALS
};
extern const char* const AI_GOAL_NAMES[NUM_AI_GOALS];

/// The colour words of "ai%sColor"; a word's index in the list is the colour slot.
inline constexpr const char* AI_COLOR_WORDS = "/none/blue/red/white/green/purple/yellow/lightblue/orange/";
/// The slot of a colour word (without regard to case); 0 for "none" and unknown words.
int aiColorIndex(const char* word);

inline constexpr int AI_NAME_SIZE = 30;
inline constexpr int AI_TECH_LIST_SIZE = 514;
inline constexpr const char* AI_DEFAULT_TECH_LIST =
    "sunWalker;windBattery;sunCannon;sunBalloon;sunBlocker;sunArcher;windArcher";
/// Items of the list keys that are read (0..9).
inline constexpr int AI_LIST_ITEMS = 10;

/// One computer player's settings; the brain keeps a copy of its own.
struct AiSettings
{
    char name[AI_NAME_SIZE] = {};          ///< shown in missions only; zero-terminated
    char techList[AI_TECH_LIST_SIZE] = {}; ///< ";" list of type names it learns
    float bridgeDrawRate = 6.0f;           ///< seconds between two bridge pieces drawn
    float stuffRefreshRate = 3.0f;         ///< seconds a laid technology stays unavailable
    float timeBetweenMoves = 3.0f;         ///< pause after every action
    int32_t startMoney = 6500;
    int32_t geyserAttachments = 3; ///< joined geysers before it stops seeking more
    int32_t collectors = 3;        ///< carriers kept for collecting
    int32_t maxInHand = 4;         ///< bridge pieces held
    int32_t allyList = 0;          ///< bit n: allied with player n
    int32_t enemy = 0;             ///< fixed enemy; 0 chooses one
    int32_t noTemple = 0;          ///< no brain: the island's temple goes instead
    int32_t abilities = 0xFFFF;    ///< bit b: ability b on
    int32_t moneyRechargeRate = 0; ///< money per second while the money is low
    int32_t color = 0;             ///< colour slot 1..8, 0 keeps the present one
    int32_t off = 0;               ///< the brain is removed at the next frame

    AiSettings() { setDefaults(); }
    /// Every field to its default; stuffRefreshRate from the option of that name.
    void setDefaults();
    /// Turns an ability on or off by its name (any case); an unknown name is traced.
    void setAbility(const char* abilityName, int on);
    bool has(int ability) const { return (abilities >> ability) & 1; }
};

/// Fills settings from the mission's "ai%s..." keys: "%s" is empty for number 0 or
/// less, else the number. Only keys with a value change their field.
void readAiSettings(Mission& mission, AiSettings& settings, int number);
