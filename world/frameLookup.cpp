/// @file Orientation letters, and the frame lookups of the type record by key.
#include "world/frameLookup.h"

#include "core/mxassert.h"
#include "core/random.h"
#include "world/RiftType.h"

namespace
{

// Converts orientation letters to four-bit side masks and back, and searches a type's frame keys
// with them. The two tables are inverses: 'B' gives 7 and 7 gives 'B', so a change to one needs
// the same change in the other. The side functions decode a letter, work on the bits and encode
// the result. pickFrame builds on them to widen its search when a key has no frame.
constexpr uint8_t LETTER_SIDES[16] = {15, 7, 14, 13, 11, 6, 12, 9, 3, 5, 10, 4, 8, 1, 2, 0};
constexpr char SIDES_LETTER[17] = "PNOILJFBMHKEGDCA";

// The bit shifted out at the top returns at the bottom: west 8 becomes 16 | 1, masked to north 1.
int rotateSidesClockwise(int sides) { return ((sides << 1) | (sides >> 3)) & 15; }
int rotateSidesCounterClockwise(int sides) { return ((sides >> 1) | (sides << 3)) & 15; }

constexpr int MAX_PICK_CANDIDATES = 256;

} // namespace

int orientationSides(int letter) { return isOrientationLetter(letter) ? LETTER_SIDES[letter - 'A'] : 0; }

char sidesLetter(int sides) { return SIDES_LETTER[sides & 15]; }

char rotateOrientation(int letter, int quarterTurns)
{
    if (!isOrientationLetter(letter))
        return static_cast<char>(letter);
    int sides = orientationSides(letter);
    // Negative counts become the equal clockwise count: -1 gives 3 turns, taking 'N' (1) through 2
    // and 4 to 8, which is 'M'.
    for (int turns = ((quarterTurns % 4) + 4) % 4; turns > 0; --turns)
        sides = rotateSidesClockwise(sides);
    return sidesLetter(sides);
}

// Tests each side against its clockwise neighbour. 'B' is 7: north finds east and east finds
// south, but south lacks west, so the result is 6, 'F'.
char pairedSides(int letter)
{
    int sides = orientationSides(letter);
    int result = 0;
    for (int side = SIDE_NORTH; side <= SIDE_WEST; side <<= 1)
    {
        int neighbour = rotateSidesClockwise(side);
        if ((sides & side) && (sides & neighbour))
            result |= neighbour;
    }
    return sidesLetter(result);
}

char spreadSides(int letter)
{
    int sides = orientationSides(letter);
    // For 'F', 6 | 3 gives 7, 'B'.
    return sidesLetter(sides | rotateSidesCounterClockwise(sides));
}

void alternativeKey(int k0, int k1, int& altK0, int& altK1)
{
    // For the key ('B', 'A') this is 15 & 6 = 6, 'F', and the second letter then spreads to 'B'.
    altK0 = sidesLetter(orientationSides(k1) & orientationSides(pairedSides(k0)));
    altK1 = spreadSides(altK0);
}

int RiftType::tryFindFrame(int k0, int k1, int variant) const
{
    for (int i = 0; i < static_cast<int>(frameKeys.size()); ++i)
    {
        const FrameKey& key = frameKeys[i];
        if (key.letter() == k0 && key.second() == k1 && key.variant() == variant)
            return i;
    }
    return -1;
}

int RiftType::findFrame(int k0, int k1, int variant) const
{
    int frame = tryFindFrame(k0, k1, variant);
    MX_ASSERT_TEXT(frame >= 0, "0");
    return frame;
}

// The flags must be equal as a whole, whereas tryFindFrameWithFlags accepts one shared bit and so
// finds nothing with mask 0.
int RiftType::findFrameByFlags(int k0, int k1, int flags) const
{
    for (int i = 0; i < static_cast<int>(frameKeys.size()); ++i)
    {
        const FrameKey& key = frameKeys[i];
        if (key.letter() == k0 && key.second() == k1 && key.flags() == flags)
            return i;
    }
    MX_ASSERT_TEXT(false, "0");
    return -1;
}

int RiftType::tryFindFrameWithFlags(int k0, int k1, int variant, int mask) const
{
    for (int i = 0; i < static_cast<int>(frameKeys.size()); ++i)
    {
        const FrameKey& key = frameKeys[i];
        if (key.letter() == k0 && key.second() == k1 && key.variant() == variant && (key.flags() & mask) != 0)
            return i;
    }
    return -1;
}

int RiftType::pickFrame(int k0, int k1, int mask) const
{
    int candidates[MAX_PICK_CANDIDATES];
    int count = 0;
    auto collect = [&](auto&& matches) {
        for (int i = 0; i < static_cast<int>(frameKeys.size()) && count < MAX_PICK_CANDIDATES; ++i)
            if (matches(frameKeys[i]))
                candidates[count++] = i;
    };

    // The equality test lets mask 0 pick frames without flags, which the bit test alone would
    // miss.
    collect([&](const FrameKey& key) {
        return key.letter() == k0 && key.second() == k1 &&
               (mask == -1 || key.flags() == mask || (key.flags() & mask) != 0);
    });
    // A caller that asked for flags gets no substitute; the wider searches below serve mask -1
    // only, each running only if the one before found nothing.
    if (count == 0 && mask != -1)
        return -1;
    if (count == 0)
    {
        int alt0 = 0, alt1 = 0;
        alternativeKey(k0, k1, alt0, alt1);
        collect([&](const FrameKey& key) { return key.letter() == alt0 && key.second() == alt1; });
    }
    if (count == 0)
        collect([&](const FrameKey& key) { return key.letter() == k0 && key.second() == 'A'; });
    if (count == 0)
        collect([&](const FrameKey& key) { return key.letter() == k0; });
    if (count == 0)
        return -1;
    return candidates[randomInt(count)];
}

void RiftType::buildOrientationTables()
{
    orientationCount = 0;
    for (int letter = 0; letter < numOrientationLetters; ++letter)
    {
        firstFrameOf[letter] = -1;
        frameCountOf[letter] = 0;
    }
    for (int i = 0; i < static_cast<int>(frameKeys.size()); ++i)
    {
        int letter = frameKeys[i].letter();
        if (!isOrientationLetter(letter))
            continue;
        int index = letter - 'A';
        // The first key of a letter sets its start index and later ones only raise the count:
        // letters B, A, B give 'B' start 0 and count 2, with orientationCount 2.
        if (frameCountOf[index]++ == 0)
        {
            firstFrameOf[index] = i;
            ++orientationCount;
        }
    }
}
