/// @file Which painter draws which type, the shapes added after the frames, and the
/// pieces the painters share.
#include "tools/datagen/art.h"
#include "tools/datagen/detmath.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace datagen {

// Turns the frame lines of a type into its finished shapes. paintType looks up the painter by type
// name, runs it once per frame and then derives the shadows from the pictures just made, so
// painting has to come first. The helpers in art are for the painters: they draw common parts on a
// canvas the painter owns, and plinth hands back the height on which the next part stands. The
// painter table is the one state kept between calls, and it is constant.
Painter findPainter(const std::string& typeName)
{
    // Built on the first call and kept. A type with nothing to draw still needs its entry, as
    // those with paintEmpty have, because paintType reports a missing name and returns no shapes
    // for it. A painter listed under several names tells them apart by the TypeSpec it receives,
    // as paintFactory does with theme().
    static const std::map<std::string, Painter> painters = {
        {"dude", paintDude}, {"sunArcher", paintSunArcher}, {"sunAviary", paintSunAviary},
        {"sunFlyer", paintSunFlyer}, {"banner", paintBanner}, {"windBattery", paintBattery},
        {"rainBattery", paintBattery}, {"thunderBattery", paintBattery}, {"sunBlocker", paintBlocker},
        {"thunderBlocker", paintBlocker}, {"blankMissile", paintBlankMissile}, {"bolt", paintBolt},
        {"bridge", paintBridge}, {"sunDisc", paintSunDisc}, {"emptyGeyser", paintEmptyGeyser},
        {"sunFactory", paintFactory}, {"windFactory", paintFactory}, {"rainFactory", paintFactory},
        {"thunderFactory", paintFactory}, {"residence", paintResidence}, {"fencemark", paintEmpty},
        {"flag", paintFlag}, {"fortGump", paintFortGump}, {"icon", paintIcon}, {"island", paintIsland},
        {"islandStalag", paintIslandStalag}, {"playerBanner", paintPlayerBanner}, {"isle", paintIsle},
        {"isleBig", paintIsleBig}, {"geyserBrightener", paintGeyserBrightener}, {"treeTwo", paintTree},
        {"treeThree", paintTree}, {"fringe", paintFringe}, {"mana", paintMana}, {"range", paintRange},
        {"manabolt", paintManabolt}, {"flare", paintFlare}, {"puzzlePiece", paintPuzzlePiece},
        {"playerIsland", paintPlayerIsland}, {"battleIsland", paintBattleIsland},
        {"particlePlaceHolder", paintEmpty}, {"sunBalloon", paintBalloon}, {"buried", paintBuried},
        {"bombExplodeSmall", paintBomb}, {"bombExplodeMedium", paintBomb}, {"bombExplodeLarge", paintBomb},
        {"bombHeal", paintBomb}, {"bombInvisible", paintBomb}, {"bombParalyze", paintBomb},
        {"bombHardener", paintBomb}, {"bombTreason", paintBomb}, {"edgeFarm", paintEdgeFarm},
        {"geyser", paintGeyser}, {"windVortex", paintVortex}, {"rainVortex", paintVortex},
        {"thunderVortex", paintVortex}, {"outpost", paintOutpost}, {"mcloud", paintCloud},
        {"sunCannon", paintSunCannon}, {"rainCannon", paintRainCannon},
        {"rainCannonMissile", paintIceShard}, {"thunderCannon", paintThunderCannon},
        {"thunderCannonMissile", paintBallLightning}, {"sunWalker", paintSunWalker},
        {"teleportEffect", paintTeleportEffect}, {"bulf", paintBulf}, {"sunFence", paintSunFence},
        {"windWalker", paintWindWalker}, {"windFlyer", paintWindFlyer}, {"windAviary", paintWindAviary},
        {"windArcher", paintWindArcher}, {"windBalloon", paintBalloon}, {"windBlocker", paintBlocker},
        {"rainAviary", paintRainAviary}, {"rainFlyer", paintRainFlyer}, {"rainFence", paintLinkedFence},
        {"rainBalloon", paintBalloon}, {"rainBlocker", paintBlocker}, {"thunderArcher", paintThunderArcher},
        {"thunderFence", paintLinkedFence}, {"growingRainBlocker", paintBlocker}, {"platform", paintPlatform},
        {"player", paintEmpty}, {"mog", paintMog}, {"nugget", paintNugget},
        {"bridgeConnector", paintBridgeConnector}, {"rainWalker", paintRainWalker},
        {"noIsland", paintNoIsland}, {"priest", paintPriest}, {"lightning", paintLightning},
        {"anim", paintAnim}, {"challengeIsland", paintChallengeIsland},
        {"fakeThreeByThreeSurface", paintEmpty}, {"sunFlyerBomb", paintSunFlyerBomb},
        {"altar", paintAltar}, {"dais", paintDais}, {"rune", paintRune}, {"forceField", paintForceField},
        {"bombSpecialOne", paintBomb}, {"daisExtraFrames", paintDaisExtra}, {"fenceShield", paintFenceShield},
    };
    auto it = painters.find(typeName);
    return it == painters.end() ? nullptr : it->second;
}

std::vector<Picture> paintType(const TypeSpec& type, std::vector<std::string>& errors)
{
    std::vector<Picture> out;
    Painter painter = findPainter(type.name);
    if (!painter)
    {
        errors.push_back(type.name + ": no painter");
        return out;
    }
    // Shapes follow the order of the lines in type.frames; f.index serves only the error text
    // here.
    for (const FrameSpec& f : type.frames)
    {
        Picture p = painter(type, f);
        // Exactly 480 pixels still passes. A larger picture is reported but kept, so the shapes
        // after it do not shift. The size must be read before the picture is moved into the list.
        if (p.w > 480 || p.h > 480)
            errors.push_back(type.name + ": frame " + std::to_string(f.index) + " is larger than the screen");
        out.push_back(std::move(p));
    }
    if (type.hasFlag("shadow") || type.hasFlag("flyershadow"))
    {
        // The count is taken before the loop because the list grows inside it. With 3 frames,
        // shapes 0 to 2 are pictures and 3 to 5 their shadows. A type with both flags gets one
        // shadow per frame, with the spread 0.8.
        size_t n = out.size();
        for (size_t i = 0; i < n; ++i) out.push_back(art::shadowOf(out[i], type.hasFlag("flyershadow") ? 0.8 : 0.7));
    }
    return out;
}

namespace art {

Material themeMaterial(int theme)
{
    switch (theme)
    {
    case 0: return Material::Wind;
    case 1: return Material::Water;
    case 2: return Material::Storm;
    case 3: return Material::Gold;
    default: return Material::Stone;
    }
}

double plinth(Canvas& c, double cx, double cy, double rx, double ry, double height)
{
    c.cylinder(cx, cy, rx, ry, height, Material::Stone, -0.28);
    // Team band just under the top rim.
    const Ramp& team = materialRamp(Material::Team);
    // Walks the columns of the rim, with u running from -1 to 1 across it. For cx 24, cy 20, rx
    // 20, ry 10 and height 3, column 24 has a bulge just under 10 and puts the band at rows 27 and
    // 28, while column 4 (u = -0.975) puts it at row 20. Column 44 (u = 1.025) lies past the edge
    // and is skipped.
    for (int x = int(std::floor(cx - rx)); x <= int(std::ceil(cx + rx)); ++x)
    {
        double u = (x + 0.5 - cx) / rx;
        if (std::fabs(u) > 0.98) continue;
        double bulge = ry * std::sqrt(std::max(0.0, 1 - u * u));
        // Lit by the normal of the round side, so the band shades like the curve it lies on.
        double b = Canvas::light(u, 0, std::sqrt(std::max(0.0, 1 - u * u)));
        int y = int(std::floor(cy - height + bulge + 1));
        c.pixel(x, y, Canvas::shade(team, b, x, y));
        c.pixel(x, y + 1, Canvas::shade(team, b - 0.15, x, y + 1));
    }
    return cy - height;
}

void pennant(Canvas& c, double x, double y, double height, int wave)
{
    const Ramp& wood = materialRamp(Material::Wood);
    c.line(x, y, x, y - height, wood.at(0.3));
    c.line(x + 1, y, x + 1, y - height, wood.at(0.6));
    const Ramp& team = materialRamp(Material::Team);
    double top = y - height + 1;
    for (int i = 0; i < 7; ++i)
    {
        // Column and wave feed the same sine, so the cloth ripples along its length by at most 1.2
        // pixels. One step of wave advances the phase by 1.53 radians, about a quarter turn.
        double sway = dsin((i + wave * 1.7) * 0.9) * 1.2;
        // Integer division tapers the cloth: the seven columns are 4, 4, 3, 3, 2, 2 and 1 pixels
        // high.
        int h = 4 - i / 2;
        for (int k = 0; k < h; ++k)
            c.pixel(int(x + 2 + i), int(top + k + sway), Canvas::shade(team, 0.75 - 0.08 * i + 0.1 * (k == 0), int(x) + i, k));
    }
}

Canvas canvasFor(const TypeSpec& type)
{
    return Canvas(type.footX(), type.footY(), type.height());
}

Canvas anchored(int x, int y)
{
    Canvas c(1, 1, 0);
    c.setAnchor(x, y);
    return c;
}

Picture shadowOf(const Picture& p, double spread)
{
    // The silhouette's width decides the ellipse; the shadow sits on the ground at the
    // hot spot, as wide as the picture and a third as high.
    int left = p.w, right = -1;
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x)
            if (p.at(x, y) != TRANSPARENT_INDEX) left = std::min(left, x), right = std::max(right, x);
    Canvas c(1, 1, 0);
    // In a wholly transparent picture right stays -1. The blank canvas is still returned, so every
    // frame keeps its shadow's place in the list.
    if (right >= 0)
    {
        // Columns 4 to 23 with spread 0.7 give a width of 20 * 0.7 = 14, hence radii of 7 and
        // about 2.3. The lower bound of 2 keeps narrow pictures from getting a shadow too thin to
        // see.
        double width = (right - left + 1) * spread;
        // The silhouette's middle is taken relative to the picture's hot spot and then moved to
        // the canvas column TILE_W. With columns 4 to 23 and hx 16, the centre falls 2 pixels left
        // of TILE_W.
        double cx = left + (right - left + 1) / 2.0 - p.hx + TILE_W;
        const Ramp& shadow = materialRamp(Material::Shadow);
        c.fillEllipse(cx, TILE_H - 2, width / 2, std::max(2.0, width / 6), [&](int x, int y, double u, double v) {
            // Beyond about 0.74 of the radius every second pixel is left out in a checkerboard,
            // which softens the rim without needing blended colours.
            return ((x + y) & 1) && u * u + v * v > 0.55 ? TRANSPARENT_INDEX : shadow.at(0.2);
        });
    }
    return c.finish();
}

} // namespace art
} // namespace datagen
