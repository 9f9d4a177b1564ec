/// @file The reach rules of guns that the range display shows: the sides a cannon
/// fires toward and the wind archer's firing arc.
#pragma once

/// Whether a cannon of the type facing direction `facing` fires along direction d
/// (0, 2, 4 or 6): rain and thunder cannons only along their facing, others along all
/// four sides; odd directions never.
bool cannonFiresToward(int typeNum, int facing, int direction);

/// A compass arc: its two ends in degrees, each in [0, 360).
struct FiringArc
{
    int first = 0;
    int second = 0;

    /// Whether a compass angle lies in the arc; an arc wider than 180 degrees between
    /// its ordered ends is the one that wraps through north.
    bool contains(float angle) const;
};

/// The wind archer's arc facing a direction 0..7: direction x 45 degrees plus and
/// minus 30.
FiringArc windArcherArc(int direction);
