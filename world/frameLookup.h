/// @file Orientation letters of frame keys: side masks, quarter turns and the fall-back key.
#pragma once

#include <cstdint>

/// Side bits of an orientation letter.
constexpr int SIDE_NORTH = 1;
constexpr int SIDE_EAST = 2;
constexpr int SIDE_SOUTH = 4;
constexpr int SIDE_WEST = 8;

/// Sides of letter 'A'..'P'; any other byte has no sides.
int orientationSides(int letter);
/// The letter of a side mask (only its low four bits count).
char sidesLetter(int sides);
/// True for the sixteen letters that carry sides.
inline bool isOrientationLetter(int letter) { return letter >= 'A' && letter <= 'P'; }

/// The side bit of octant direction d (0 up, clockwise); 0 outside 0..7.
inline int directionSide(int direction)
{
    constexpr uint8_t SIDE_OF_DIRECTION[8] = {1, 2, 2, 4, 4, 8, 8, 1};
    return direction >= 0 && direction < 8 ? SIDE_OF_DIRECTION[direction] : 0;
}

/// The image of a letter after `quarterTurns` clockwise quarter turns (any count,
/// taken modulo 4); bytes outside 'A'..'P' come back unchanged.
char rotateOrientation(int letter, int quarterTurns);

/// For each side with its clockwise neighbour also present, that neighbour.
char pairedSides(int letter);
/// Every present side together with its counter-clockwise neighbour.
char spreadSides(int letter);
/// The key tried when no frame has (k0, k1).
void alternativeKey(int k0, int k1, int& altK0, int& altK1);
