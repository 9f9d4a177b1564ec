/// @file The pictures of the types: one painter per type turns each frame line into a
/// picture; shadows and other shapes beyond the frames are added here.
#pragma once

#include <string>
#include <vector>

#include "tools/datagen/canvas.h"
#include "tools/datagen/typeFiles.h"

namespace datagen {

using Painter = Picture (*)(const TypeSpec& type, const FrameSpec& frame);

/// The painter of a type name, or null.
Painter findPainter(const std::string& typeName);

/// Every shape of a type's block: one per frame line, then for types with a shadow
/// flag one ground shadow per frame (frame + numFrames). Names of types without a
/// painter, or pictures that break a rule, are added to errors.
std::vector<Picture> paintType(const TypeSpec& type, std::vector<std::string>& errors);

/// Shared pieces of the painters.
namespace art {

/// The material of a weather: 0 wind, 1 rain, 2 thunder, 3 sun, else stone.
Material themeMaterial(int theme);
/// The plinth under a 3 x 3 piece: a round stone base with a team-coloured band;
/// answers the y of its top face centre.
double plinth(Canvas& c, double cx, double cy, double rx, double ry, double height);
/// A small pennant in team colour on a pole whose foot stands at (x, y).
void pennant(Canvas& c, double x, double y, double height, int wave);
/// A canvas for the frame of a type (its footprint and height).
Canvas canvasFor(const TypeSpec& type);
/// A one-tile canvas whose hot spot is (x, y) instead of the footprint's corner.
Canvas anchored(int x, int y);
/// A ground shadow for a picture: a flat ellipse under its hot spot.
Picture shadowOf(const Picture& p, double spread);

} // namespace art

// Painters by family (art*.cpp).
Picture paintIsle(const TypeSpec&, const FrameSpec&);
Picture paintEdgeFarm(const TypeSpec&, const FrameSpec&);
Picture paintFringe(const TypeSpec&, const FrameSpec&);
Picture paintIsland(const TypeSpec&, const FrameSpec&);
Picture paintIslandStalag(const TypeSpec&, const FrameSpec&);
Picture paintNoIsland(const TypeSpec&, const FrameSpec&);
Picture paintPuzzlePiece(const TypeSpec&, const FrameSpec&);
Picture paintIsleBig(const TypeSpec&, const FrameSpec&);
Picture paintPlatform(const TypeSpec&, const FrameSpec&);
Picture paintEmpty(const TypeSpec&, const FrameSpec&);
Picture paintBridge(const TypeSpec&, const FrameSpec&);
Picture paintBridgeConnector(const TypeSpec&, const FrameSpec&);
Picture paintPlayerBanner(const TypeSpec&, const FrameSpec&);
Picture paintBanner(const TypeSpec&, const FrameSpec&);
Picture paintFlag(const TypeSpec&, const FrameSpec&);
Picture paintTree(const TypeSpec&, const FrameSpec&);
Picture paintGeyser(const TypeSpec&, const FrameSpec&);
Picture paintEmptyGeyser(const TypeSpec&, const FrameSpec&);
Picture paintNugget(const TypeSpec&, const FrameSpec&);
Picture paintBuried(const TypeSpec&, const FrameSpec&);
Picture paintGeyserBrightener(const TypeSpec&, const FrameSpec&);

Picture paintSunArcher(const TypeSpec&, const FrameSpec&);
Picture paintWindArcher(const TypeSpec&, const FrameSpec&);
Picture paintThunderArcher(const TypeSpec&, const FrameSpec&);
Picture paintSunCannon(const TypeSpec&, const FrameSpec&);
Picture paintRainCannon(const TypeSpec&, const FrameSpec&);
Picture paintThunderCannon(const TypeSpec&, const FrameSpec&);
Picture paintBlocker(const TypeSpec&, const FrameSpec&);
Picture paintBattery(const TypeSpec&, const FrameSpec&);
Picture paintSunFence(const TypeSpec&, const FrameSpec&);
Picture paintLinkedFence(const TypeSpec&, const FrameSpec&);
Picture paintFenceShield(const TypeSpec&, const FrameSpec&);

Picture paintDude(const TypeSpec&, const FrameSpec&);
Picture paintPriest(const TypeSpec&, const FrameSpec&);
Picture paintSunWalker(const TypeSpec&, const FrameSpec&);
Picture paintWindWalker(const TypeSpec&, const FrameSpec&);
Picture paintRainWalker(const TypeSpec&, const FrameSpec&);
Picture paintBulf(const TypeSpec&, const FrameSpec&);
Picture paintBalloon(const TypeSpec&, const FrameSpec&);
Picture paintSunFlyer(const TypeSpec&, const FrameSpec&);
Picture paintWindFlyer(const TypeSpec&, const FrameSpec&);
Picture paintRainFlyer(const TypeSpec&, const FrameSpec&);
Picture paintSunAviary(const TypeSpec&, const FrameSpec&);
Picture paintWindAviary(const TypeSpec&, const FrameSpec&);
Picture paintRainAviary(const TypeSpec&, const FrameSpec&);
Picture paintTeleportEffect(const TypeSpec&, const FrameSpec&);
Picture paintMog(const TypeSpec&, const FrameSpec&);
Picture paintForceField(const TypeSpec&, const FrameSpec&);

Picture paintFactory(const TypeSpec&, const FrameSpec&);
Picture paintOutpost(const TypeSpec&, const FrameSpec&);
Picture paintResidence(const TypeSpec&, const FrameSpec&);
Picture paintVortex(const TypeSpec&, const FrameSpec&);
Picture paintDais(const TypeSpec&, const FrameSpec&);
Picture paintDaisExtra(const TypeSpec&, const FrameSpec&);
Picture paintAltar(const TypeSpec&, const FrameSpec&);
Picture paintRune(const TypeSpec&, const FrameSpec&);

Picture paintBlankMissile(const TypeSpec&, const FrameSpec&);
Picture paintBolt(const TypeSpec&, const FrameSpec&);
Picture paintSunDisc(const TypeSpec&, const FrameSpec&);
Picture paintIceShard(const TypeSpec&, const FrameSpec&);
Picture paintBallLightning(const TypeSpec&, const FrameSpec&);
Picture paintSunFlyerBomb(const TypeSpec&, const FrameSpec&);
Picture paintLightning(const TypeSpec&, const FrameSpec&);
Picture paintAnim(const TypeSpec&, const FrameSpec&);
Picture paintFlare(const TypeSpec&, const FrameSpec&);
Picture paintManabolt(const TypeSpec&, const FrameSpec&);
Picture paintBomb(const TypeSpec&, const FrameSpec&);
Picture paintCloud(const TypeSpec&, const FrameSpec&);

Picture paintFortGump(const TypeSpec&, const FrameSpec&);
Picture paintIcon(const TypeSpec&, const FrameSpec&);
Picture paintMana(const TypeSpec&, const FrameSpec&);
Picture paintRange(const TypeSpec&, const FrameSpec&);
Picture paintBattleIsland(const TypeSpec&, const FrameSpec&);
Picture paintChallengeIsland(const TypeSpec&, const FrameSpec&);
Picture paintPlayerIsland(const TypeSpec&, const FrameSpec&);

} // namespace datagen
