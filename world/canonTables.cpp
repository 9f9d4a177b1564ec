/// @file The built-in canon tables: bridges, territory shapes, islands, island
/// markers and the shared weapon canon.
#include "world/CanonDecoder.h"

#include "world/RiftTypeNumbers.h"

#include <iterator>

namespace
{

/// One cell value: no label, a blank, the letter, the variant character.
constexpr uint32_t cellValue(char letter, char variant)
{
    // J1 becomes 0x204A31: the blank is 0x20, J is 0x4A and 1 is 0x31. The casts to uint8_t keep a
    // negative char from spilling into the higher bytes.
    return (uint32_t{' '} << 16) | (uint32_t{static_cast<uint8_t>(letter)} << 8) | static_cast<uint8_t>(variant);
}

/// A canon from its rows: cells of two characters (letter and variant, ".." empty),
/// separated by blanks within a row and '/' between rows. Evaluated at compile time,
/// so a malformed row does not build.
constexpr CanonRecord canon(int probability, int width, int height, const char* rows)
{
    CanonRecord r{};
    r.probability = probability;
    r.width = width;
    r.height = height;
    int n = 0;
    int rowCells = 0;
    // k moves by one over blanks and slashes and by two over a cell, so "J1 ../B1 K1/J1 .." is
    // read as J1, .., B1, K1, J1, .. row by row.
    for (int k = 0; rows[k] != 0;)
    {
        if (rows[k] == ' ')
        {
            ++k;
            continue;
        }
        if (rows[k] == '/')
        {
            // Measures the row that ends at this slash. The last row has no slash after it and is
            // measured behind the loop.
            if (rowCells != width)
                throw "a row of the wrong width";
            rowCells = 0;
            ++k;
            continue;
        }
        // Also refuses a lone letter at the end of the text, since a cell takes two characters.
        if (n >= 15 || rows[k + 1] == 0)
            throw "too many cells";
        // Empty cells are stored as well, as their two dots, so a cell's index stays row * width +
        // column: in a canon of width 2, row 1 and column 1 is index 3.
        r.cells[n++] = cellValue(rows[k], rows[k + 1]);
        ++rowCells;
        k += 2;
    }
    // The product catches a missing or extra row whose own width is right: J1/J2 declared with
    // height 3 has 2 cells instead of 3.
    if (rowCells != width || n != width * height)
        throw "the cells do not fill the canon";
    return r;
}

// The first number is the entry's weight in pickBridgeCanon; the weights add up to 306. Entries 11
// and 12 have weight 0 and are not picked there, but can be reached by index through
// getCanonTable. An entry inserted in the middle renumbers those behind it.
constexpr CanonRecord BRIDGE_CANONS[] = {
    canon(0, 1, 1, "J1"), // 0
    canon(30, 1, 2, "J1/J2"), // 1
    canon(10, 1, 3, "J1/J1/J1"), // 2
    canon(4, 1, 4, "J1/J1/J1/J1"), // 3
    canon(50, 2, 3, "J1 ../B1 K1/J1 .."), // 4
    canon(10, 2, 4, "J1 ../B1 K1/J1 ../J1 .."), // 5
    canon(10, 2, 4, "J1 ../J1 ../B1 K1/J1 .."), // 6
    canon(20, 3, 3, "J1 .. ../B1 K1 K1/J1 .. .."), // 7
    canon(40, 2, 3, "J1 ../B2 K1/J1 .."), // 8
    canon(4, 2, 3, "J1 ../J1 ../I1 K2"), // 9
    canon(4, 2, 3, ".. J1/.. J1/K2 H1"), // 10
    canon(0, 3, 2, "K1 G1 ../.. I1 K2"), // 11
    canon(0, 4, 2, "K1 G1 .. ../.. I1 K2 K1"), // 12
    canon(2, 2, 4, "J1 ../J1 ../J2 ../I1 K1"), // 13
    canon(2, 2, 4, ".. J1/.. J2/.. J1/K1 H1"), // 14
    canon(8, 2, 2, "K2 G1/.. J1"), // 15
    canon(2, 3, 3, ".. F1 K1/.. J1 ../K1 H1 .."), // 16
    canon(2, 3, 3, "K1 G1 ../.. J1 ../.. I1 K1"), // 17
    canon(2, 3, 4, ".. F1 K1/.. J1 ../.. J1 ../K1 H1 .."), // 18
    canon(20, 3, 3, "J1 .. ../I1 C1 K1/.. J1 .."), // 19
    canon(20, 3, 3, "J1 .. ../I1 C2 K1/.. J1 .."), // 20
    canon(40, 3, 3, ".. .. J1/K1 C1 H1/.. J1 .."), // 21
    canon(10, 3, 4, ".. .. J1/K1 C2 H1/.. J2 ../.. J1 .."), // 22
    canon(10, 3, 4, "J1 .. ../J1 .. ../I1 C1 K1/.. J1 .."), // 23
    canon(1, 2, 3, "F1 K1/J1 ../I1 K1"), // 24
    canon(5, 3, 3, ".. F1 K1/K1 D1 ../.. I1 K1"), // 25
};
// All weights are 1. Entries 0 to 20 combine several letters, those from 21 on use P1 alone.
// Entries 9 and 16 hold the same cells; removing either would shift the numbers after it.
constexpr CanonRecord PUZZLE_PIECE_CANONS[] = {
    canon(1, 3, 3, ".. L1 ../F1 A1 G1/I1 N1 H1"), // 0
    canon(1, 3, 3, "F1 G1 ../B1 A1 G1/I1 N1 H1"), // 1
    canon(1, 3, 3, "F1 C1 G1/B1 A1 D1/I1 N1 H1"), // 2
    canon(1, 2, 2, "O1 G1/.. N1"), // 3
    canon(1, 3, 1, "O1 K1 M1"), // 4
    canon(1, 3, 2, "O1 K1 G1/.. .. N1"), // 5
    canon(1, 3, 2, "O1 C1 M1/.. N1 .."), // 6
    canon(1, 2, 2, "F1 G1/I1 H1"), // 7
    canon(1, 3, 2, "O1 G1 ../.. I1 M1"), // 8
    canon(1, 3, 2, "O1 C1 G1/.. I1 H1"), // 9
    canon(1, 3, 2, "F1 K1 G1/N1 .. N1"), // 10
    canon(1, 3, 3, ".. L1 ../O1 A1 M1/.. N1 .."), // 11
    canon(1, 3, 3, "L1 .. ../I1 G1 ../.. I1 M1"), // 12
    canon(1, 3, 3, "F1 K1 G1/J1 .. J1/I1 K1 H1"), // 13
    canon(1, 3, 3, ".. L1 ../O1 A1 G1/.. I1 H1"), // 14
    canon(1, 3, 3, ".. .. L1/O1 C1 D1/.. I1 H1"), // 15
    canon(1, 3, 2, "O1 C1 G1/.. I1 H1"), // 16
    canon(1, 3, 3, "F1 K1 G1/N1 .. J1/.. .. N1"), // 17
    canon(1, 3, 2, ".. F1 M1/O1 H1 .."), // 18
    canon(1, 3, 3, "L1 .. ../B1 K1 G1/N1 .. N1"), // 19
    canon(1, 3, 3, ".. L1 ../F1 E1 G1/N1 .. N1"), // 20
    canon(1, 4, 1, "P1 P1 P1 P1"), // 21
    canon(1, 2, 3, "P1 P1/.. P1/.. P1"), // 22
    canon(1, 2, 3, ".. P1/P1 P1/.. P1"), // 23
    canon(1, 3, 2, "P1 P1 ../.. P1 P1"), // 24
    canon(1, 2, 2, "P1 P1/P1 P1"), // 25
    canon(1, 5, 1, "P1 P1 P1 P1 P1"), // 26
    canon(1, 4, 2, "P1 P1 P1 P1/.. .. .. P1"), // 27
    canon(1, 4, 2, "P1 P1 P1 P1/.. .. P1 .."), // 28
    canon(1, 3, 2, "P1 P1 P1/.. P1 P1"), // 29
    canon(1, 3, 2, "P1 P1 P1/P1 .. P1"), // 30
    canon(1, 3, 3, "P1 .. ../P1 P1 P1/.. .. P1"), // 31
    canon(1, 3, 3, ".. P1 ../P1 P1 ../.. P1 P1"), // 32
    canon(1, 3, 3, ".. .. P1/P1 P1 P1/.. .. P1"), // 33
    canon(1, 4, 2, "P1 P1 P1 ../.. .. P1 P1"), // 34
    canon(1, 3, 3, ".. P1 ../P1 P1 P1/.. P1 .."), // 35
    canon(1, 3, 3, "P1 .. ../P1 P1 ../.. P1 P1"), // 36
    canon(1, 6, 1, "P1 P1 P1 P1 P1 P1"), // 37
    canon(1, 5, 2, "P1 P1 P1 P1 P1/.. .. .. .. P1"), // 38
    canon(1, 5, 2, "P1 P1 P1 P1 P1/.. .. .. P1 .."), // 39
    canon(1, 5, 2, "P1 P1 P1 P1 P1/.. .. P1 .. .."), // 40
    canon(1, 5, 2, "P1 P1 P1 P1 ../.. .. .. P1 P1"), // 41
    canon(1, 4, 3, "P1 P1 P1 P1/.. .. .. P1/.. .. .. P1"), // 42
    canon(1, 4, 2, "P1 P1 P1 P1/.. .. P1 P1"), // 43
    canon(1, 4, 2, "P1 P1 P1 P1/.. P1 .. P1"), // 44
    canon(1, 4, 2, "P1 P1 P1 P1/P1 .. .. P1"), // 45
    canon(1, 4, 3, "P1 .. .. ../P1 P1 P1 P1/.. .. .. P1"), // 46
    canon(1, 4, 3, ".. P1 .. ../P1 P1 P1 P1/.. .. .. P1"), // 47
    canon(1, 4, 3, ".. .. P1 ../P1 P1 P1 P1/.. .. P1 .."), // 48
    canon(1, 4, 3, ".. .. .. P1/P1 P1 P1 P1/.. .. P1 .."), // 49
    canon(1, 4, 3, "P1 P1 P1 P1/.. .. P1 ../.. .. P1 .."), // 50
    canon(1, 4, 2, "P1 P1 P1 P1/.. P1 P1 .."), // 51
    canon(1, 3, 2, "P1 P1 P1/P1 P1 P1"), // 52
    canon(1, 3, 3, "P1 .. ../P1 P1 P1/.. P1 P1"), // 53
    canon(1, 3, 3, ".. P1 ../P1 P1 P1/.. P1 P1"), // 54
    canon(1, 3, 3, ".. .. P1/P1 P1 P1/.. P1 P1"), // 55
    canon(1, 4, 2, "P1 P1 P1 ../.. P1 P1 P1"), // 56
    canon(1, 3, 3, "P1 .. ../P1 P1 ../P1 P1 P1"), // 57
    canon(1, 3, 3, "P1 P1 P1/P1 .. P1/.. .. P1"), // 58
    canon(1, 4, 2, ".. P1 P1 P1/P1 P1 .. P1"), // 59
    canon(1, 3, 3, "P1 .. ../P1 P1 P1/P1 .. P1"), // 60
    canon(1, 3, 3, ".. P1 ../P1 P1 P1/P1 .. P1"), // 61
    canon(1, 4, 3, ".. .. P1 P1/.. .. P1 ../P1 P1 P1 .."), // 62
    canon(1, 4, 3, "P1 P1 P1 ../.. .. P1 P1/.. .. P1 .."), // 63
    canon(1, 4, 3, ".. .. .. P1/P1 P1 P1 P1/.. .. .. P1"), // 64
    canon(1, 4, 3, ".. P1 .. ../P1 P1 P1 ../.. .. P1 P1"), // 65
    canon(1, 4, 3, "P1 P1 .. ../.. P1 P1 P1/.. .. .. P1"), // 66
    canon(1, 4, 3, "P1 P1 .. ../.. P1 P1 ../.. .. P1 P1"), // 67
};
// Two single P tiles of equal weight that differ only in the variant, 1 or 3.
constexpr CanonRecord ISLAND_CANONS[] = {
    canon(10, 1, 1, "P1"), // 0
    canon(10, 1, 1, "P3"), // 1
};
constexpr CanonRecord NO_ISLAND_CANONS[] = {
    canon(10, 3, 3, "F1 C1 G1/B1 A1 D1/I1 E1 H1"), // 0
};
constexpr CanonRecord WEAPON_CANONS[] = {
    canon(10, 1, 1, "L0"), // 0
};

template <size_t N>
constexpr int countOf(const CanonRecord (&)[N])
{
    return static_cast<int>(N);
}

// Pins the table lengths, so a lost or added entry stops the build; a deliberate change has to
// update the number here too.
static_assert(countOf(BRIDGE_CANONS) == 26 && countOf(PUZZLE_PIECE_CANONS) == 68);
static_assert(countOf(ISLAND_CANONS) == 2 && countOf(NO_ISLAND_CANONS) == 1 && countOf(WEAPON_CANONS) == 1);

} // namespace

// The types that share the weapon canon. getCanonTable asks this in its default branch, so a type
// added here gets the table without a case of its own.
bool hasSpecialCanon(int typeNum)
{
    return typeNum == thunderCannonType || typeNum == rainCannonType || typeNum == windArcherType ||
           typeNum == windBlockerType;
}

// Returns the table for a type and writes its length through count, which may be null. Types
// without a table get nullptr and a count of 0. The tables are constants that live as long as the
// program, so the caller keeps the pointer freely and must not free it.
const CanonRecord* getCanonTable(int typeNum, int* count)
{
    auto answer = [count](const CanonRecord* table, int n) {
        if (count)
            *count = n;
        return table;
    };
    switch (typeNum)
    {
    case bridgeType:
        return answer(BRIDGE_CANONS, countOf(BRIDGE_CANONS));
    case puzzlePieceType:
        return answer(PUZZLE_PIECE_CANONS, countOf(PUZZLE_PIECE_CANONS));
    case islandType:
        return answer(ISLAND_CANONS, countOf(ISLAND_CANONS));
    case noIslandType:
        return answer(NO_ISLAND_CANONS, countOf(NO_ISLAND_CANONS));
    default:
        if (hasSpecialCanon(typeNum))
            return answer(WEAPON_CANONS, countOf(WEAPON_CANONS));
        return answer(nullptr, 0);
    }
}

// Picks a bridge canon by weight: r is reduced to 0..305 and the first entry whose running sum
// reaches it is returned. For r = 95 the sum is 94 after entry 4 and 104 after entry 5, so the
// answer is 5.
int pickBridgeCanon(int r)
{
    // Summed once, on the first call, which is enough because the weights are constants.
    static const int total = [] {
        int sum = 0;
        for (const CanonRecord& c : BRIDGE_CANONS)
            sum += c.probability;
        return sum;
    }();
    int rest = r % total;
    // In C++ the remainder of a negative r is not positive; adding the total brings it into range,
    // so -1 becomes 305 and picks entry 25.
    if (rest < 0)
        rest += total;
    int running = 0;
    for (int n = 0; n < countOf(BRIDGE_CANONS); ++n)
    {
        running += BRIDGE_CANONS[n].probability;
        if (running >= rest)
            return n;
    }
    return countOf(BRIDGE_CANONS) - 1;
}
