/// @file Interpretation of type definitions: flag words, attributes, draw depths and frames.
#include "world/RiftTypeInterpreter.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstring>
#include <iterator>
#include <strings.h>

#include "core/mxassert.h"
#include "display/sound.h"
#include "world/frameLookup.h"
#include "world/shapeDatabase.h"

namespace
{

struct ZOrderName
{
    const char* name;
    int depth;
};
// Order matters, because zOrderFromText takes the first name that contains the written word.
// "zoBRIDGE" must stand before "zoBRIDGE_CONNECTOR", or a plain "zoBRIDGE" would give -10 instead
// of 0. A shortened "zoFLYER" stops at "zoFLYER_SHADOWS" and gives -26, not the -30 of "zoFLYERS".
constexpr ZOrderName zOrderDefs[] = {
    {"zoNONE", -127},       {"zoFALLING", 30},        {"zoSTALAG", 20},
    {"zoCHALRING", 20},     {"zoBATTLE", 10},         {"zoEDGEFARM", 0},
    {"zoISLAND", 0},        {"zoBRIDGE", 0},          {"zoBRIDGE_CONNECTOR", -10},
    {"zoARTIFACTS", -15},   {"zoEMPLACEMENTS", -20},  {"zoILLEGAL_DITHER", -21},
    {"zoFLARES", -22},      {"zoMISSILES", -25},      {"zoFLYER_SHADOWS", -26},
    {"zoFLYERS", -30},      {"zoFENCE", -35},         {"zoMANAICON", -36},
    {"zoUBERGUMP", -40},    {"zoMENUGUMP", -60},      {"zoDIALOGGUMP", -80},
    {"zoLOOKGUMP", -100},   {"zoRISING", -31},
};
static_assert(std::size(zOrderDefs) == 23);

bool same(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

/// True when `name` equals one of the '|'-separated names, without regard to case.
bool matchesName(const char* names, const std::string& name)
{
    for (const char* p = names;;)
    {
        const char* bar = std::strchr(p, '|');
        size_t length = bar ? static_cast<size_t>(bar - p) : std::strlen(p);
        // The lengths must agree before the letters are compared, so a mere prefix does not match:
        // "fence" is not taken for "fencePost", nor "foot" for "foot_x".
        if (length == name.size() && strncasecmp(p, name.c_str(), length) == 0)
            return true;
        if (!bar)
            return false;
        p = bar + 1;
    }
}

// ---- flag words ------------------------------------------------------------------

struct FlagWord
{
    const char* word; ///< '|'-separated spellings
    uint32_t typeFlags;
    uint32_t genus;
};
// Both masks of the first matching row are ORed into the record, so one word can set several bits:
// "blocking" also brings gDROP_BLOCKING, and "not_real" sets two type flags and a genus bit. A row
// with two zero masks accepts its word and changes nothing.
constexpr FlagWord FLAG_WORDS[] = {
    {"carribleInVehicle", TYPE_FLAG_CARRIABLE, 0},
    {"container", TYPE_FLAG_CONTAINER, 0},
    {"default_hotspot|defaulthotspot", TYPE_FLAG_DEFAULT_HOTSPOT, 0},
    {"not_selectable|notselectable", TYPE_FLAG_NOT_SELECTABLE, 0},
    {"not_real|notreal", TYPE_FLAG_NOT_SELECTABLE | TYPE_FLAG_DONT_SAVE, gNOT_REAL},
    {"createsisland", TYPE_FLAG_CREATES_ISLAND, 0},
    {"mayDropOnRim", TYPE_FLAG_MAY_DROP_ON_RIM, 0},
    {"mayDropOnIsle", TYPE_FLAG_MAY_DROP_ON_ISLE, 0},
    {"surface", TYPE_FLAG_SURFACE, 0},
    {"randframe", TYPE_FLAG_RAND_FRAME, 0},
    {"matchframe", TYPE_FLAG_MATCH_FRAME, 0},
    {"opaqueCollide", TYPE_FLAG_OPAQUE_COLLIDE, 0},
    {"dontSave", TYPE_FLAG_DONT_SAVE, 0},
    {"saveFrame", TYPE_FLAG_SAVE_FRAME, 0},
    {"saveQA", TYPE_FLAG_SAVE_QA, 0},
    {"saveQB", TYPE_FLAG_SAVE_QB, 0},
    {"dropblocking", 0, gDROP_BLOCKING},
    {"blocking", 0, gBLOCKING | gDROP_BLOCKING},
    {"shotblocking", 0, gSHOT_BLOCKING},
    {"fencePost", 0, gFENCE_POST},
    {"fence", 0, gFENCE},
    {"buried", 0, gBURIED},
    {"nugget", 0, gNUGGET},
    {"bomb", 0, gBOMB},
    {"emplacement", 0, gEMPLACEMENT},
    {"bridge", 0, gBRIDGE},
    {"walker", 0, gWALKER},
    {"balloon", 0, gBALLOON},
    {"island", 0, gISLAND},
    {"islandThreeByThree", 0, gISLAND_THREE_BY_THREE},
    {"factory", 0, gFACTORY},
    {"vortex", 0, gVORTEX},
    {"edgefarm", 0, gEDGE_FARM},
    {"guy", 0, gGUY},
    {"geyser", 0, gGEYSER},
    {"flyer", 0, gFLYER},
    {"residence", 0, gRESIDENCE},
    {"fringe", 0, gFRINGE},
    {"priest", 0, gPRIEST},
    {"dais", 0, gDAIS},
    {"altar", 0, gALTAR},
    {"focus|predictable", 0, 0},
};

// Handles the words that have a rule of their own first, then looks up the rest in FLAG_WORDS.
// Bits are only added here, so interpretTypeDefinition has to zero typeFlags and genus before the
// first word. A word found in neither place leaves the record as it was.
void applyFlagWord(RiftType& record, const std::string& word)
{
    // The two shadow kinds exclude each other: the second one is refused.
    if (same(word, "shadow"))
    {
        if (MX_ASSERT_TEXT(!(record.typeFlags & TYPE_FLAG_FLYER_SHADOW), "!(ts->typeFlags & TYPE_FLAG_FLYER_SHADOW)"))
            record.typeFlags |= TYPE_FLAG_SHADOW;
        return;
    }
    if (same(word, "flyershadow"))
    {
        if (MX_ASSERT_TEXT(!(record.typeFlags & TYPE_FLAG_SHADOW), "!(ts->typeFlags & TYPE_FLAG_SHADOW)"))
            record.typeFlags |= TYPE_FLAG_FLYER_SHADOW;
        return;
    }
    if (same(word, "dontdrawdefault"))
    {
        // The condition is fixed to false: the word is recognised only so that it can be reported,
        // and the record is not changed.
        MX_ASSERT_TEXT(false, "false");
        return;
    }
    for (const FlagWord& flag : FLAG_WORDS)
        if (matchesName(flag.word, word))
        {
            record.typeFlags |= flag.typeFlags;
            record.genus |= flag.genus;
            return;
        }
}

// ---- attributes ------------------------------------------------------------------

enum class ValueKind
{
    Number,
    String,
    NumberOrString, ///< zorder and cursorzorder check the kind themselves
    Any
};

using AttributeAction = void (*)(RiftType& record, const TypeValue& value);

// One row ties the spellings of an attribute to the value kind it needs and to its action.
// applyAttribute checks the kind before the call, so an action under Number or String can read
// v.number or v.text without a test of its own.
struct AttributeRule
{
    const char* name;
    ValueKind kind;
    AttributeAction apply; ///< null: accepted without effect
};

// Cuts text that is too long to fieldSize - 1 bytes and ends the field with a zero byte in every
// case. fieldSize must be at least 1, since the subtraction is unsigned and would wrap at 0.
void copyLimited(char* field, size_t fieldSize, const std::string& text)
{
    size_t length = std::min(text.size(), fieldSize - 1);
    std::memcpy(field, text.data(), length);
    field[length] = '\0';
}

// Accepts a plain number, cut toward zero, or a depth text such as "zoFLYERS - 2", which gives
// -32. Any other kind, or a text without a matching name, is reported and leaves the field as it
// was.
void setDepth(int& field, const TypeValue& value)
{
    if (value.kind == TypeTokenKind::Number)
        field = truncateToInt(value.number);
    else if (value.kind == TypeTokenKind::String)
    {
        int depth = 0;
        if (MX_ASSERT_TEXT(zOrderFromText(value.text.c_str(), depth), "zo<COUNTOF(zOrderDefs)"))
            field = depth;
    }
    else
        MX_ASSERT_TEXT(false, "0");
}

void setSound(RiftType& record, int slot, const TypeValue& value) { record.sounds[slot] = getSound(value.text.c_str()); }

// Only the first letter counts, in either case, so "Wind", "wind" and "w" are equal. Empty text
// and other letters give themeNONE. The cast to unsigned char is needed because tolower is
// undefined for negative values other than EOF.
int themeOfText(const std::string& text)
{
    switch (text.empty() ? 0 : std::tolower(static_cast<unsigned char>(text[0])))
    {
    case 'w': return themeWIND;
    case 'r': return themeRAIN;
    case 't': return themeTHUNDER;
    case 's': return themeSUN;
    default: return themeNONE;
    }
}

// The position in this list is the value stored in record.group, which finishTypeRecord compares
// with grBATTERY, grARCHER, grCANNON and grBLOCKER. Reordering the names or inserting one in the
// middle therefore changes the meaning of those tests.
constexpr const char* GROUP_NAMES[] = {"archer", "cannon", "blocker", "aviary", "flyer",
                                       "battery", "fence", "walker", "balloon", "misc"};

int groupOfText(const std::string& text)
{
    for (int i = 0; i < static_cast<int>(std::size(GROUP_NAMES)); ++i)
        if (same(text, GROUP_NAMES[i]))
            return i;
    return -1;
}

/// A footprint side of 1..8 tiles; anything else is refused.
void setFootSide(int32_t& field, float value, int limit, const char* limitText, const char* positiveText)
{
    // The fraction is dropped before the checks, so 3.9 is stored as 3, while 0.9 becomes 0 and is
    // refused. After a refusal the field keeps its value, which is the 1 set by
    // interpretTypeDefinition unless an earlier attribute replaced it.
    int tiles = truncateToInt(value);
    if (MX_ASSERT_TEXT(tiles <= limit, limitText) && MX_ASSERT_TEXT(tiles >= 1, positiveText))
        field = tiles;
}

// These macros expand to lambdas without captures, which convert to the plain function pointer
// AttributeAction. A lambda that captured something would not fit into the table.
#define NUMBER_FIELD(field) [](RiftType& r, const TypeValue& v) { r.field = v.number; }
#define INT_FIELD(field) [](RiftType& r, const TypeValue& v) { r.field = truncateToInt(v.number); }
#define SOUND_SLOT(slot) [](RiftType& r, const TypeValue& v) { setSound(r, slot, v); }

// applyAttribute stops at the first row whose name matches, so a spelling repeated further down
// would have no effect. An attribute given twice in a definition runs its action twice, and for
// plain fields the later value stays.
const AttributeRule ATTRIBUTES[] = {
    {"maxHitPoints", ValueKind::Number,
     [](RiftType& r, const TypeValue& v) {
         // The flag records that the attribute was present, whatever its value, so even
         // "maxHitPoints" 0 sets it.
         r.typeFlags |= TYPE_FLAG_HAS_HIT_POINTS;
         r.setMaxHitPoints(truncateToInt(v.number));
     }},
    {"helpText", ValueKind::String,
     [](RiftType& r, const TypeValue& v) {
         r.helpText = v.text;
         for (size_t i = 0; i + 1 < r.helpText.size(); ++i)
             if (r.helpText[i] == '\\' && r.helpText[i + 1] == 'n')
             {
                 // The two characters backslash and n become a blank and a real line break, so the
                 // text keeps its length and can be changed in place. The extra step of i moves
                 // past the pair.
                 r.helpText[i] = ' ';
                 r.helpText[++i] = '\n';
             }
     }},
    {"minUsage", ValueKind::Number, [](RiftType& r, const TypeValue& v) { r.setMinUsage(powerRAIN, v.number); }},
    {"maxUsage|maxRainBattleUsage", ValueKind::Number,
     [](RiftType& r, const TypeValue& v) { r.setMaxUsage(powerRAIN, v.number); }},
    {"maxThunderBattleUsage", ValueKind::Number,
     [](RiftType& r, const TypeValue& v) { r.setMaxUsage(powerTHUNDER, v.number); }},
    {"maxWindBattleUsage", ValueKind::Number,
     [](RiftType& r, const TypeValue& v) { r.setMaxUsage(powerWIND, v.number); }},
    {"zorder", ValueKind::NumberOrString, [](RiftType& r, const TypeValue& v) { setDepth(r.depth, v); }},
    {"cursorzorder", ValueKind::NumberOrString,
     [](RiftType& r, const TypeValue& v) {
         setDepth(r.cursorDepth, v);
         // Tells finishTypeRecord not to overwrite cursorDepth with the ordinary depth.
         r.hasCursorDepth = 1;
     }},
    {"foot_x|footx", ValueKind::Number,
     [](RiftType& r, const TypeValue& v) {
         setFootSide(r.footX, v.number, maxFootpadInTilesX, "ts->footX <= maxFootpadInTilesX", "ts->footX >= 1");
     }},
    {"foot_y|footy", ValueKind::Number,
     [](RiftType& r, const TypeValue& v) {
         setFootSide(r.footY, v.number, maxFootpadInTilesY, "ts->footY <= maxFootpadInTilesY", "ts->footY >= 1");
     }},
    {"height", ValueKind::Number, INT_FIELD(height)},
    {"hpPerSec", ValueKind::Number, [](RiftType& r, const TypeValue& v) { r.setHpPerSec(v.number); }},
    {"range", ValueKind::Number, [](RiftType& r, const TypeValue& v) { r.setRange(v.number); }},
    {"delayBetweenShots", ValueKind::Number, NUMBER_FIELD(delayBetweenShots)},
    {"constructionRate", ValueKind::Number, NUMBER_FIELD(constructionRate)},
    {"speed", ValueKind::Number, NUMBER_FIELD(speed)},
    {"turningSpeed", ValueKind::Number, NUMBER_FIELD(turningSpeed)},
    {"cost", ValueKind::Number, NUMBER_FIELD(cost)},
    {"hotFootRatioX", ValueKind::Number,
     [](RiftType& r, const TypeValue& v) { r.hotFootX = truncateToInt(v.number * 16.0f); }},
    {"hotFootRatioY", ValueKind::Number,
     [](RiftType& r, const TypeValue& v) { r.hotFootY = truncateToInt(v.number * 11.0f); }},
    {"priority", ValueKind::Number, INT_FIELD(priority)},
    {"orientations", ValueKind::Number, INT_FIELD(orientations)},
    {"damageEffect", ValueKind::Number, INT_FIELD(damageEffect)},
    {"artifactChanceClass", ValueKind::Number, INT_FIELD(artifactChanceClass)},
    {"artifactFrame", ValueKind::Number, INT_FIELD(artifactFrame)},
    {"techBit", ValueKind::Number, INT_FIELD(techBit)},
    {"level", ValueKind::Number,
     [](RiftType& r, const TypeValue& v) {
         int level = truncateToInt(v.number);
         // Levels count from 1 in the definition and from 0 in the record, so level 3 is stored as
         // 2. INT_MIN, the saturated result of a hugely negative number, is kept because
         // subtracting 1 from it would overflow.
         r.levelIndex = level == INT_MIN ? INT_MIN : level - 1;
     }},
    {"theme", ValueKind::String, [](RiftType& r, const TypeValue& v) { r.theme = themeOfText(v.text); }},
    {"group", ValueKind::String, [](RiftType& r, const TypeValue& v) { r.group = groupOfText(v.text); }},
    {"mana", ValueKind::String,
     [](RiftType& r, const TypeValue& v) {
         // A longer text is refused as a whole rather than cut, and the field stays as it was. If
         // mana is still empty at the end, finishTypeRecord may derive it from theme and level.
         if (MX_ASSERT_TEXT(v.text.size() <= 9, "strlen(attributeValue->p2->string) <= 9"))
             copyLimited(r.mana, sizeof r.mana, v.text);
     }},
    {"class", ValueKind::String,
     [](RiftType& r, const TypeValue& v) {
         if (MX_ASSERT_TEXT(v.text.size() <= RT_CLASSNAME_LEN - 1,
                            "strlen(attributeValue->p2->string) <= (RT_CLASSNAME_LEN-1)"))
             copyLimited(r.className, sizeof r.className, v.text);
     }},
    {"description", ValueKind::String,
     [](RiftType& r, const TypeValue& v) { copyLimited(r.description, sizeof r.description, v.text); }},
    {"researchDepend", ValueKind::String,
     [](RiftType& r, const TypeValue& v) { r.setResearchDepend(v.text.c_str()); }},
    {"activeSound", ValueKind::String, SOUND_SLOT(activeSound)},
    {"fireSound", ValueKind::String, SOUND_SLOT(fireSound)},
    {"impactSound", ValueKind::String, SOUND_SLOT(impactSound)},
    {"moveSound", ValueKind::String, SOUND_SLOT(moveSound)},
    {"pickupSound", ValueKind::String, SOUND_SLOT(pickupSound)},
    {"dropSound", ValueKind::String, SOUND_SLOT(dropSound)},
    {"fallSound", ValueKind::String, SOUND_SLOT(fallSound)},
    {"miscSound0", ValueKind::String, SOUND_SLOT(miscSound0)},
    {"miscSound1", ValueKind::String, SOUND_SLOT(miscSound1)},
    {"buildDoneSound", ValueKind::String, SOUND_SLOT(buildDoneSound)},
    {"crew|basecrew|joyfactor|foodproduced", ValueKind::Any, nullptr},
};

#undef NUMBER_FIELD
#undef INT_FIELD
#undef SOUND_SLOT

/// Attribute names that are known and refused.
constexpr const char* REFUSED_ATTRIBUTES = "rangeConst|rangeVar|attackValueConst|attackValueVar|rateConst|rateVar|"
                                           "hotFootX|hotFootY";


// Finds the rule for the name, checks the value's kind and then runs the action. A value of the
// wrong kind is reported and ends the call, so one bad attribute does not stop the others in the
// definition.
void applyAttribute(RiftType& record, const TypeAttribute& attribute)
{
    for (const AttributeRule& rule : ATTRIBUTES)
    {
        if (!matchesName(rule.name, attribute.name))
            continue;
        TypeTokenKind kind = attribute.value.kind;
        if (rule.kind == ValueKind::Number &&
            !MX_ASSERT_TEXT(kind == TypeTokenKind::Number, "attributeValue->p2->btype == BT_NUMBER"))
            return;
        if (rule.kind == ValueKind::String &&
            !MX_ASSERT_TEXT(kind == TypeTokenKind::String, "attributeValue->p2->btype == BT_STRING_CONSTANT"))
            return;
        if (rule.apply)
            rule.apply(record, attribute.value);
        return;
    }
    // Both branches report and leave the record alone; only the reported condition text differs
    // between a refused name and an unknown one.
    if (matchesName(REFUSED_ATTRIBUTES, attribute.name))
        MX_ASSERT_TEXT(false, "false");
    else
        MX_ASSERT_TEXT(false, "0");
}

// ---- frames ----------------------------------------------------------------------

struct FrameWord
{
    const char* word;
    uint8_t flag;
};
constexpr FrameWord FRAME_WORDS[] = {
    {"fringe", FRAME_FRINGE}, {"suck", FRAME_SUCK},       {"rim", FRAME_RIM},   {"lit", FRAME_LIT},
    {"unlit", FRAME_UNLIT},   {"cracked", FRAME_CRACKED}, {"hard", FRAME_HARD},
};

// Turns each frame line into a four-byte key and notes which frames have a special role. When
// several lines claim the base, gump or default role, the last one wins; "special" frames are all
// collected.
void interpretFrames(const TypeDefinition& definition, RiftType& record)
{
    record.frameKeys.clear();
    record.specialFrames.clear();
    record.frameKeys.reserve(definition.frames.size());
    bool helpMarked = false;
    for (const TypeFrameLine& line : definition.frames)
    {
        // The key is appended after its words are read, so the current size is already the index
        // this frame will get.
        int index = static_cast<int>(record.frameKeys.size());
        FrameKey key;
        // Only 'A'..'P' carry sides; any other first letter is refused and stored as 'P'.
        unsigned char letter = line.orientation.empty() ? 0 : static_cast<unsigned char>(line.orientation[0]);
        if (!MX_ASSERT_TEXT(isOrientationLetter(letter), "isupper(orientation[0]) && orientation[0] <= 'P'"))
            letter = 'P';
        key.k[0] = letter;
        key.k[1] = line.orientation.size() > 1 ? static_cast<uint8_t>(line.orientation[1]) : 'P';
        // Only the low byte of the variant is kept: 257 becomes 1 and -1 becomes 255.
        key.k[2] = static_cast<uint8_t>(truncateToInt(line.variant) & 0xFF);
        key.k[3] = 0;
        for (const std::string& word : line.words)
        {
            // Flags accumulate over the words of a line, so "rim" and "lit" together set both
            // bits. Role words such as "default" match no entry here and are handled below.
            for (const FrameWord& frameWord : FRAME_WORDS)
                if (same(word, frameWord.word))
                    key.k[3] |= frameWord.flag;
            if (same(word, "baseframe"))
                record.baseFrame = index;
            else if (same(word, "gumpframe"))
                record.gumpFrame = index;
            else if (same(word, "special"))
                record.specialFrames.push_back(index);
            else if (same(word, "default"))
            {
                record.defaultFrame = index;
                // The default frame also serves as help frame until an explicit "help" appears.
                // With "default" on frame 0, "help" on frame 2 and "default" on frame 4,
                // defaultFrame ends as 4 and helpFrame as 2.
                if (!helpMarked)
                    record.helpFrame = index;
            }
            else if (same(word, "help"))
            {
                record.helpFrame = index;
                helpMarked = true;
            }
        }
        record.frameKeys.push_back(key);
    }
    record.numFrames = static_cast<int32_t>(record.frameKeys.size());
}

} // namespace

int truncateToInt(float value)
{
    // Converting NaN or an out-of-range float to int is undefined behaviour, so these cases are
    // settled before the cast.
    if (std::isnan(value))
        return 0;
    // A float cannot hold 2147483647; the constant rounds up to 2147483648. The largest float
    // below that is 2147483520, which fits an int, so >= catches exactly the values that do not.
    if (value >= 2147483647.0f)
        return INT_MAX;
    if (value <= -2147483648.0f)
        return INT_MIN;
    return static_cast<int>(value);
}

bool zOrderFromText(const char* text, int& depth)
{
    const char* p = text ? text : "";
    while (*p == ' ' || *p == '\t')
        ++p;
    const char* wordEnd = p;
    while (std::isalnum(static_cast<unsigned char>(*wordEnd)) || *wordEnd == '_')
        ++wordEnd;
    std::string word(p, wordEnd);

    const ZOrderName* found = nullptr;
    // The search is case-sensitive and accepts the word anywhere inside a name, so "FENCE" finds
    // "zoFENCE" and gives -35.
    for (const ZOrderName& entry : zOrderDefs)
        if (std::strstr(entry.name, word.c_str()))
        {
            found = &entry;
            break;
        }
    if (!found)
        return false;
    // The depth is stored before the offset is read, so a missing sign or a sign without digits
    // still succeeds with the plain depth. When no name matched, the caller's depth is not
    // touched.
    depth = found->depth;

    // Optional blanks, a sign, blanks and digits.
    const char* q = wordEnd;
    while (*q == ' ' || *q == '\t')
        ++q;
    if (*q != '+' && *q != '-')
        return true;
    int sign = *q++ == '-' ? -1 : 1;
    while (*q == ' ' || *q == '\t')
        ++q;
    if (!std::isdigit(static_cast<unsigned char>(*q)))
        return true;
    long amount = 0;
    // The limit is tested before each digit, so the amount can reach 999999 at most and neither
    // the multiplication nor the cast to int can overflow. Further digits and trailing text are
    // ignored.
    while (std::isdigit(static_cast<unsigned char>(*q)) && amount < 100000)
        amount = amount * 10 + (*q++ - '0');
    depth += sign * static_cast<int>(amount);
    return true;
}

// Applies flags, attributes and frames in that order. Only the fields set at the top and the frame
// lists are reset here; other fields keep what the record already held unless an attribute sets
// them. Derived values are added later by finishTypeRecord.
void interpretTypeDefinition(const TypeDefinition& definition, RiftType& record, const char* listName)
{
    // These defaults must come before the attributes, because a refused foot size leaves the 1 in
    // place, and flag words and maxHitPoints only add bits to typeFlags.
    record.footX = 1;
    record.footY = 1;
    record.gumpFrame = -1;
    record.typeFlags = 0;
    record.genus = 0;
    record.name = listName ? listName : "";

    for (const std::string& word : definition.flags)
        applyFlagWord(record, word);
    for (const TypeAttribute& attribute : definition.attributes)
        applyAttribute(record, attribute);
    interpretFrames(definition, record);
    bindShapeBlock(record);
}
