/// @file Types of the effect tests with pictures made from code: the effect squids
/// (flares, anims, the influence icon) in orientations of known lengths, and pictures
/// of any size for squids that break apart, burn or dissolve.
#pragma once

#include "effects_fixture.h"

#include <functional>
#include <map>
#include <vector>

namespace effecttest
{

/// One frame of a type: its orientation letter and its picture.
struct FrameOf
{
    char letter;
    std::pair<FrameHeader, std::vector<uint8_t>> picture;
};

/// Gives a type these frames (kept for the rest of the run) and their orientations.
inline void setFrames(int typeNum, const std::vector<FrameOf>& frames)
{
    static std::map<int, std::vector<uint8_t>> blocks;
    std::vector<std::pair<FrameHeader, std::vector<uint8_t>>> pictures;
    RiftType* t = getType(typeNum);
    t->frameKeys.clear();
    for (const FrameOf& f : frames)
    {
        pictures.push_back(f.picture);
        FrameKey k;
        k.k[0] = uint8_t(f.letter);
        t->frameKeys.push_back(k);
    }
    forgetImmutableShapes(blocks[typeNum].data()); // its memory goes with the new block
    blocks[typeNum] = masterBlock(pictures);
    rendertest::setShapes(typeNum, blocks[typeNum], int(frames.size()));
    t->buildOrientationTables();
}

/// A type of one w x h frame of colour(x, y) (0 transparent) with the hot spot (hx, hy).
inline void pictureType(int typeNum, int w, int h, int hx, int hy, const std::function<int(int, int)>& colour)
{
    setFrames(typeNum, {{'A', rendertest::frameOf(w, h, hx, hy, colour)}});
}

/// Colours of the effect squids' frames: flare orientation A from 200, B from 210;
/// anim orientation A from 170, B from 175, D from 180 (C has no frames); the icon's
/// frames from 120.
inline constexpr int FLARE_A = 200, FLARE_B = 210, ANIM_A = 170, ANIM_B = 175, ANIM_D = 180, ICON = 120;
inline constexpr int FLARE_FRAMES = 4, ANIM_B_FRAMES = 3, ANIM_D_FRAMES = 4, ICON_FRAMES = 3;

inline void installEffectTypes()
{
    auto cross = [](int colour) {
        return rendertest::frameOf(3, 3, 1, 1, [colour](int x, int y) { return x == 1 || y == 1 ? colour : 0; });
    };
    std::vector<FrameOf> flare;
    for (int i = 0; i < FLARE_FRAMES; ++i)
        flare.push_back({'A', cross(FLARE_A + i)});
    for (int i = 0; i < FLARE_FRAMES; ++i)
        flare.push_back({'B', cross(FLARE_B + i)});
    setFrames(flareType, flare);

    auto blot = [](int colour) { return rendertest::frameOf(5, 4, 2, 3, [colour](int, int) { return colour; }); };
    std::vector<FrameOf> anim = {{'A', blot(ANIM_A)}, {'A', blot(ANIM_A + 1)}};
    for (int i = 0; i < ANIM_B_FRAMES; ++i)
        anim.push_back({'B', blot(ANIM_B + i)});
    for (int i = 0; i < ANIM_D_FRAMES; ++i)
        anim.push_back({'D', blot(ANIM_D + i)});
    setFrames(animType, anim);

    std::vector<FrameOf> icon;
    for (int i = 0; i < ICON_FRAMES; ++i)
        icon.push_back({'A', rendertest::frameOf(4, 4, 2, 3, [i](int x, int y) { return ICON + i; })});
    setFrames(manaboltType, icon);
    for (int t : {int(flareType), int(animType), int(manaboltType)})
        getType(t)->depth = -22;
}

} // namespace effecttest
