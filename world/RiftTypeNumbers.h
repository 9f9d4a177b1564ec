/// @file The fixed type numbers: built-in form types, process types and world object types.
#pragma once

/// Process types 10..61, in number order.
#define CIRROVEX_PROCESS_TYPES(X)                                                                  \
    X(evilRaySystemProcessType) X(fieryTailSystemProcessType) X(streakSystemProcessType)           \
    X(ropeSystemProcessType) X(burningSystemProcessType) X(kaboomSystemProcessType)                \
    X(flyingShrapnelSystemProcessType) X(buildSystemProcessType) X(dissolveSystemProcessType)      \
    X(lightningSystemProcessType) X(beamOverSystemProcessType) X(smokeSystemProcessType)           \
    X(fountainSystemProcessType) X(teleportEffectProcessType) X(dudeProcessType)                   \
    X(canonRealizeProcessType) X(rookAttackProcessType) X(targetProcessType)                       \
    X(missileProcessType) X(pingPongProcessType) X(constructionProcessType)                        \
    X(baseFlyerProcessType) X(sunAviaryProcessType) X(islandDropperProcessType)                    \
    X(gunProcessType) X(fireAnimProcessType) X(rotateAnimProcessType) X(scrollTestProcessType)     \
    X(simpleWalkerProcessType) X(simpleFlyProcessType) X(wormProcessType) X(bulfProcessType)       \
    X(balloonProcessType) X(ambleProcessType) X(driftProcessType) X(rainVortexAnimProcessType)     \
    X(regularProcessType) X(soundProcessType) X(windBatteryProcessType)                            \
    X(buildPlaybackProcessType) X(manaDisplayProcessType) X(rangeDisplayProcessType)               \
    X(islandAnimatorProcessType) X(cameraAnimatorProcessType) X(priestProcessType)                 \
    X(paletteFlasherProcessType) X(thunderArcherSystemProcessType) X(bombEffectTimerProcessType)   \
    X(daisProcessType) X(windAviaryProcessType) X(rainAviaryProcessType)                           \
    X(sharedRegularProcessType)

/// World object types 70..170 in name-list order: also the order of the type files
/// and of the shape blocks in the shape database.
#define CIRROVEX_OBJECT_TYPES(X)                                                                   \
    X(dude) X(sunArcher) X(sunAviary) X(sunFlyer) X(banner) X(windBattery) X(rainBattery)          \
    X(thunderBattery) X(sunBlocker) X(thunderBlocker) X(blankMissile) X(bolt) X(bridge)            \
    X(sunDisc) X(emptyGeyser) X(sunFactory) X(windFactory) X(rainFactory) X(thunderFactory)        \
    X(residence) X(fencemark) X(flag) X(fortGump) X(icon) X(island) X(islandStalag)                \
    X(playerBanner) X(isle) X(isleBig) X(geyserBrightener) X(treeTwo) X(treeThree) X(fringe)       \
    X(mana) X(range) X(manabolt) X(flare) X(puzzlePiece) X(playerIsland) X(battleIsland)           \
    X(particlePlaceHolder) X(sunBalloon) X(buried) X(bombExplodeSmall) X(bombExplodeMedium)        \
    X(bombExplodeLarge) X(bombHeal) X(bombInvisible) X(bombParalyze) X(bombHardener)               \
    X(bombTreason) X(edgeFarm) X(geyser) X(windVortex) X(rainVortex) X(thunderVortex)              \
    X(outpost) X(mcloud) X(sunCannon) X(rainCannon) X(rainCannonMissile) X(thunderCannon)          \
    X(thunderCannonMissile) X(sunWalker) X(teleportEffect) X(bulf) X(sunFence) X(windWalker)       \
    X(windFlyer) X(windAviary) X(windArcher) X(windBalloon) X(windBlocker) X(rainAviary)           \
    X(rainFlyer) X(rainFence) X(rainBalloon) X(rainBlocker) X(thunderArcher) X(thunderFence)       \
    X(growingRainBlocker) X(platform) X(player) X(mog) X(nugget) X(bridgeConnector)                \
    X(rainWalker) X(noIsland) X(priest) X(lightning) X(anim) X(challengeIsland)                    \
    X(fakeThreeByThreeSurface) X(sunFlyerBomb) X(altar) X(dais) X(rune) X(forceField)              \
    X(bombSpecialOne) X(daisExtraFrames) X(fenceShield)

/// Every type number; a world object type `name` is `nameType` (bridgeType 82).
enum TypeNumber : int
{
    // Doubles as the answer for failed lookups: getTypeOutsideTable turns a number outside 0..170
    // into it, and typeNumOutsideTable gives it for a pointer that lies outside the table.
    noType = 0,
    dependFormType = 1,
    processFormType = 2,
    gumpFormType = 3,
    playerSquidType = 4,
    // Numbers that stand for no type, such as 5, 7..9 and 62..69, still have a record, because the
    // table is indexed directly by type number. resetTypeTable leaves those records at their
    // defaults.
    contentFormType = 6,

    // Has the same value as the first name of the process list, so index i in the list is type
    // number 10 + i.
    firstProcessType = 10,
// The comma is part of each expansion, since the list macro itself puts none between its names.
#define CIRROVEX_TYPE_ENUM(n) n,
    // An enumerator without a value is one more than its predecessor, so this 9 makes the first
    // listed process 10. Without it the list would continue from firstProcessType and start at 11.
    processTypeBase_ = firstProcessType - 1,
    CIRROVEX_PROCESS_TYPES(CIRROVEX_TYPE_ENUM)
    endProcessTypes, ///< 62: marks the end of the process types

    // Also the border that Squid::isForm tests: numbers below 70 are forms, numbers from 70 on are
    // world squids.
    firstObjectType = 70,
// Pastes the suffix on, so `dude` becomes dudeType. The process list holds complete enumerator
// names and needs no pasting.
#define CIRROVEX_OBJECT_TYPE_ENUM(n) n##Type,
    objectTypeBase_ = firstObjectType - 1,
    // A number follows from position alone: twelve names stand before `bridge`, giving 70 + 12 =
    // 82. A name inserted in the middle moves all later ones. Squids store the number in a
    // uint8_t, so numTypes must not exceed 256.
    CIRROVEX_OBJECT_TYPES(CIRROVEX_OBJECT_TYPE_ENUM)
#undef CIRROVEX_OBJECT_TYPE_ENUM
#undef CIRROVEX_TYPE_ENUM
    numTypes ///< 171
};

// The end marker is one past the last process, so 62 - 10 counts the list exactly and valid
// indexes are 0..51.
constexpr int NUM_PROCESS_TYPES = endProcessTypes - firstProcessType; ///< 52
constexpr int NUM_OBJECT_TYPES = numTypes - firstObjectType;         ///< 101

// Fails as soon as either list gains or loses a name without the expected total being changed with
// it.
static_assert(endProcessTypes == 62 && numTypes == 171);
// Pins single positions as well, because the totals alone would still hold if one name were added
// and another dropped.
static_assert(bridgeType == 82 && islandType == 94 && priestType == 158 && fenceShieldType == 170);
