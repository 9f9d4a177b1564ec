/// @file Mana letters, the producer lists, and mana strings: the supply at a place, the
/// match of a need against it, the producers nearest a point and the picture mark-up.
#include "pieces/Mana.h"

#include "core/IntList.h"
#include "core/format.h"
#include "core/mxassert.h"
#include "core/options.h"
#include "core/state.h"
#include "core/trace.h"
#include "net/Player.h"
#include "units/mission.h"
#include "world/MainSquid.h"
#include "world/RiftTypeNumbers.h"
#include "world/squidTable.h"

#include <algorithm>
#include <cstring>

// Counts the mana that producers on the board supply to a footprint and matches it, letter by
// letter, against the need of a piece type. gatherSupply writes the supply into the string and the
// counted producers into a shared list. match then turns the string from the supply into the
// marked need, so it must come second, and meetsRequirement runs both in that order.
// pickNearestProducers thins the shared list for nextUsedProducer to empty. toIcons comes last,
// since afterwards the string holds mark-up and no longer letters.
const char manaLetters[] = "wrtsWRTS.?>";
int manaLetterClass[256];
int manaLetterIndex[256];
int manaUpperIndex[256];
int economyChangeCount = 0;

namespace
{

constexpr int NUM_WEATHERS = 4;
/// The reach of a piece: its footprint's width times this, squared.
constexpr float HALF_DIAGONAL = 0.70710677f;
/// Producers farther than this from the point are never picked.
constexpr float FARTHEST_PICK = 999.0f;
/// Mark-up reaching this length is reported.
constexpr int LONGEST_MARKUP = 250;

IntList producers(MAX_MANA_PRODUCERS);
// One list serves all mana strings. Each gatherSupply, also the one inside meetsRequirement,
// empties and refills it, so its producers must be picked or taken out before another supply is
// gathered.
IntList usedProducers(MAX_USED_PRODUCERS);

/// A producer of the list that is still a live producer of the board (a board cleared
/// at once may leave old sids behind).
MainSquid* liveProducer(int sid)
{
    MainSquid* m = getMainSquid(sid);
    if (!m || m->isFree() || m->isDead() || m->isVoid() || !(m->getTypeFlags() & TYPE_FLAG_POWERED))
        return nullptr;
    return m;
}

bool producerCounts(const MainSquid& m, int playerId)
{
    const int owner = m.getOwner();
    if (inEditMode || owner == playerId)
        return true;
    // The alliance has to stand in the table in both directions; a one-sided one gives no mana.
    return superAlly && alliedInTable(owner, playerId) && alliedInTable(playerId, owner);
}

char lowerLetter(int weather)
{
    return manaLetters[weather];
}

} // namespace

// A character outside manaLetters gets index 0, the same as 'w', so only class 4 tells that it is
// no weather letter. Example: 'r' has class 1, index 1 and upper index 5; 'R' has class 1 and 5
// for both indices; '.' has class 4 and 8 for both.
void initManaLetterTable()
{
    for (int c = 0; c < 256; ++c)
    {
        manaLetterClass[c] = NUM_WEATHERS;
        manaLetterIndex[c] = 0;
        manaUpperIndex[c] = 0;
    }
    for (int i = 0; manaLetters[i]; ++i)
    {
        const auto c = static_cast<unsigned char>(manaLetters[i]);
        manaLetterIndex[c] = i;
        manaUpperIndex[c] = i < NUM_WEATHERS ? i + NUM_WEATHERS : i;
        if (i < 2 * NUM_WEATHERS)
            manaLetterClass[c] = i % NUM_WEATHERS;
    }
}

// --- producers ------------------------------------------------------------------------

void addManaProducer(int sid)
{
    if (!producers.contains(sid))
        producers.add(sid);
    // The count grows even when the sid was already listed, so a display may refresh once too
    // often but misses no change.
    ++economyChangeCount;
}

void removeManaProducer(int sid)
{
    while (producers.remove(sid))
    {
    }
    ++economyChangeCount;
}

int manaProducerCount()
{
    return producers.count;
}

int manaProducerAt(int index)
{
    return index >= 0 && index < producers.count ? producers.items[index] : 0;
}

void clearManaProducers()
{
    producers.clear();
    usedProducers.clear();
    ++economyChangeCount;
}

// Takes from the front, so after pickNearestProducers the nearest producer comes out first. When
// the list is empty, sid keeps its old value.
int nextUsedProducer(int& sid)
{
    if (usedProducers.count == 0)
        return 0;
    sid = usedProducers.items[0];
    usedProducers.remove(sid);
    return 1;
}

int usedProducerCount()
{
    return usedProducers.count;
}

bool manaIsIgnored()
{
    // The user's cheat counts only in a single-player mission, while cheatOption counts anywhere;
    // ignoreMana must be set in both cases.
    const bool cheat = cheatOption != 0 || (inSingle && inMission && userCheat != 0);
    return cheat && ignoreMana != 0;
}

// --- strings ----------------------------------------------------------------------------

int ManaString::length() const
{
    return static_cast<int>(std::strlen(s));
}

// A null text gives the empty string.
void ManaString::copyFrom(const char* text)
{
    int n = 0;
    for (; text && text[n] && n < MAX_MANA_LETTERS; ++n)
        s[n] = text[n];
    s[n] = 0;
}

void ManaString::fill(char c, int n)
{
    n = std::clamp(n, 0, MAX_MANA_LETTERS);
    std::memset(s, c, static_cast<size_t>(n));
    s[n] = 0;
}

void ManaString::upperCase(int n)
{
    for (int i = 0; i < n && s[i]; ++i)
        if (s[i] >= 'a' && s[i] <= 'z')
            s[i] = static_cast<char>(s[i] - 'a' + 'A');
}

int ManaString::gatherSupply(float x, float y, int typeNum, int playerId, int kind)
{
    const RiftType* type = getType(typeNum);
    const BoardRect foot = type->getFootRect(BoardCoord(x, y), 0);
    const BoardCoord centre = foot.centre();
    // Half the diagonal of a square footprint: a width of 2 gives a reach of about 1.41, squared
    // 2. Only the width enters, not the height.
    const float reach = foot.width() * HALF_DIAGONAL;
    const float reachSquared = reach * reach;

    int count[NUM_WEATHERS] = {};
    usedProducers.clear();
    for (int i = 0; i < producers.count; ++i)
    {
        MainSquid* m = liveProducer(producers.items[i]);
        if (!m || !producerCounts(*m, playerId))
            continue;
        const int weather = m->getTheme();
        if (weather < 0 || weather >= NUM_WEATHERS)
            continue;
        if (!m->suppliesMana(foot.x0, foot.y0, foot.x1, foot.y1, centre.x, centre.y, reachSquared, type->genus))
            continue;
        ++count[weather];
        usedProducers.add(m->getSid());
    }

    int n = 0;
    auto put = [&](char c, int times) {
        for (int k = 0; k < times && n < MAX_MANA_LETTERS; ++k)
            s[n++] = c;
    };
    if (kind < 0 || kind >= NUM_WEATHERS)
    {
        for (int w = 0; w < NUM_WEATHERS; ++w)
            put(lowerLetter(w), count[w]);
    }
    else
    {
        put(lowerLetter(kind), count[kind]);
        // Zeroed so that the loop below does not list these producers a second time as "s".
        // Example: counts w 2, r 1, t 0, s 1 with kind 0 give "wwss".
        count[kind] = 0;
        for (int w = 0; w < NUM_WEATHERS; ++w)
            put(lowerLetter(themeSUN), count[w]);
    }
    s[n] = 0;
    return n;
}

// Serves the need from left to right and never takes a letter back, so the order of the need
// matters. Against the supply "wr", the need "ws" becomes "WS" and answers 1, but "sw" becomes
// "Sw" and answers 0, because the sun need has already used the "w".
int ManaString::match(const char* need, ManaString* remainder, int kind)
{
    const char special = kind >= 0 && kind < NUM_WEATHERS ? lowerLetter(kind) : lowerLetter(themeSUN);
    char supply[MANA_STRING_SIZE];
    // The supply is copied first because the loop writes the need over s.
    std::memcpy(supply, s, sizeof supply);
    int result = 1;
    int n = 0;
    for (const char* r = need ? need : ""; *r && n < MAX_MANA_LETTERS; ++r)
    {
        char* found = nullptr;
        if (*r == 's')
        {
            // A sun need spends the least useful letter first: a real "s", then any unused letter
            // other than the special one, and the special letter only when nothing else is left.
            found = std::strchr(supply, 's');
            for (char* p = supply; !found && *p; ++p)
                if (*p != '.' && *p != special)
                    found = p;
            if (!found)
                found = std::strchr(supply, special);
        }
        else
        {
            MX_ASSERT_TEXT(*r == 'w' || *r == 'r' || *r == 't', "*r == 'w' || *r == 'r' || *r == 't'");
            found = std::strchr(supply, *r);
        }
        if (found)
        {
            *found = '.';
            s[n++] = static_cast<char>(*r >= 'a' && *r <= 'z' ? *r - 'a' + 'A' : *r);
        }
        else
        {
            s[n++] = *r;
            result = 0;
        }
    }
    s[n] = 0;
    // Ignored mana changes only the answer; unmet letters stay in lower case.
    if (manaIsIgnored())
        result = 1;
    if (remainder)
        remainder->copyFrom(supply);
    return result;
}

int ManaString::meetsRequirement(float x, float y, int typeNum, int playerId)
{
    if (manaIsIgnored())
        return 1;
    const int supplied = gatherSupply(x, y, typeNum, playerId, MANA_ALL_KINDS);
    // The type's field need not end in a zero when it is full.
    const char* field = getType(typeNum)->mana;
    // One character longer than the field and zeroed, so the copy ends in a zero even when the
    // field is full.
    char need[sizeof getType(typeNum)->mana + 1] = {};
    std::memcpy(need, field, strnlen(field, sizeof need - 1));
    if (!need[0])
    {
        s[0] = 0;
        return 1;
    }
    // A need that is not empty can only be met with at least one supply letter, so supplied is at
    // least 1 here and 0 always means unmet.
    return match(need, nullptr, MANA_ALL_KINDS) ? supplied : 0;
}

// Only the number of letters counts: each one runs a pass over the list, and its weather is not
// compared with the producer's. With three letters and two producers, the third pass finds nothing
// and ends the search. An empty string empties the list.
void ManaString::pickNearestProducers(const BoardCoord& point)
{
    int picked[MAX_PICKED_PRODUCERS];
    int count = 0;
    for (int letter = 0; s[letter] && count < MAX_PICKED_PRODUCERS; ++letter)
    {
        int best = -1;
        float bestDistance = FARTHEST_PICK;
        for (int i = 0; i < usedProducers.count; ++i)
        {
            const int sid = usedProducers.items[i];
            const MainSquid* m = sid ? getMainSquid(sid) : nullptr;
            if (!m || m->isFree())
                continue;
            const float d = m->getPos().distanceTo(point);
            if (d < bestDistance)
            {
                bestDistance = d;
                best = i;
            }
        }
        if (best < 0)
            break;
        picked[count++] = usedProducers.items[best];
        // The slot is zeroed, not removed, so that later passes skip this producer and the same
        // one is not picked twice.
        usedProducers.items[best] = 0;
    }
    usedProducers.clear();
    for (int i = 0; i < count; ++i)
        usedProducers.add(picked[i]);
}

void ManaString::toIcons(int highlightCount)
{
    char letters[MANA_STRING_SIZE];
    std::memcpy(letters, s, sizeof letters);
    int n = 0;
    int icons = 0;
    s[0] = 0;
    for (const char* c = letters; *c; ++c)
    {
        if (*c == '.')
            continue;
        // A highlighted 'W' has frame 4 + 11 = 15. The test counts icons already written, so
        // skipped "." letters use up no highlight.
        const int frame = manaLetterIndex[static_cast<unsigned char>(*c)] + (icons < highlightCount ? MANA_HIGHLIGHT_FRAMES : 0);
        char icon[24];
        const int length = static_cast<int>(std::strlen(xlatSprintf(icon, "~[I%d.%d]", int(manaType), frame)));
        // With icons of nine characters, 27 fill 243, and the next would reach 252, so the loop
        // stops there. The text stays valid because each copy brings its closing zero.
        if (n + length >= LONGEST_MARKUP)
        {
            trace(29, "Mana mark-up stops after %d icons: no room for more\n", icons);
            MX_ASSERT_TEXT(n + length < LONGEST_MARKUP, "strlen(s)<250");
            break;
        }
        std::memcpy(s + n, icon, static_cast<size_t>(length) + 1);
        n += length;
        ++icons;
    }
}
