/// @file Flag words and attributes of a type definition and what each writes.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "typeTestSupport.h"
#include "world/RiftTypeInterpreter.h"
#include "world/RiftTypeTable.h"
#include "world/shapeDatabase.h"

namespace
{

// Checks what interpretTypeDefinition writes into a type record and how many reports it raises.
// The definitions are built by hand as flag words and attribute values, so no definition text has
// to be scanned or parsed first. The fixture resets the type table and closes the shape database,
// then interpret() runs one definition against the dudeType record and hands that record back. Two
// tables hold the cases, one for flag words and one for attributes. Reports add up in one capture
// for the whole test, so each check compares the count before and after.
TypeValue number(float v)
{
    TypeValue value;
    value.kind = TypeTokenKind::Number;
    value.number = v;
    return value;
}

// The text is stored as given, with no unescaping, so a backslash followed by n reaches the
// interpreter as two characters. The helpText row depends on that.
TypeValue text(const char* t)
{
    TypeValue value;
    value.kind = TypeTokenKind::String;
    value.text = t;
    return value;
}

// Differs from text() only in its kind, which is what lets a row tell a bare word from a quoted
// string.
TypeValue ident(const char* t)
{
    TypeValue value = text(t);
    value.kind = TypeTokenKind::Ident;
    return value;
}

class TypeInterpreterTest : public ::testing::Test
{
protected:
    // Runs before each test, and the attribute test also calls it by hand between rows. It leaves
    // the capture alone, so report counts go on growing across such calls.
    void SetUp() override
    {
        resetTypeTable();
        masterShapeDatabase.close();
    }

    // Returns the live record in the table, not a copy. A second call without SetUp() in between
    // works on the same record, and earlier references then show the new values.
    RiftType& interpret(const TypeDefinition& definition)
    {
        RiftType& record = *getType(dudeType);
        interpretTypeDefinition(definition, record, "dude");
        return record;
    }

    TraceCapture capture;
};

// One row of flag words with the exact bits they must give. The first word labels a failure, so
// words must not be empty.
struct FlagCase
{
    std::vector<std::string> words;
    uint32_t typeFlags;
    uint32_t genus;
    int reports;
};

TEST_F(TypeInterpreterTest, FlagWordsSetTypeFlagsAndGenus)
{
    // One word may set several bits: "NotReal" sets two type flags and a genus bit, and "blocking"
    // brings gDROP_BLOCKING along, while "dropblocking" does not set gBLOCKING. "unheardOf" is
    // passed over without a report, but "dontdrawdefault" sets nothing and is reported once.
    const FlagCase cases[] = {
        {{"carribleInVehicle", "CONTAINER"}, TYPE_FLAG_CARRIABLE | TYPE_FLAG_CONTAINER, 0, 0},
        {{"default_hotspot"}, TYPE_FLAG_DEFAULT_HOTSPOT, 0, 0},
        {{"defaulthotspot", "notselectable"}, TYPE_FLAG_DEFAULT_HOTSPOT | TYPE_FLAG_NOT_SELECTABLE, 0, 0},
        {{"NotReal"}, TYPE_FLAG_NOT_SELECTABLE | TYPE_FLAG_DONT_SAVE, gNOT_REAL, 0},
        {{"createsisland", "mayDropOnRim", "mayDropOnIsle", "surface", "randframe", "matchframe", "opaqueCollide",
          "dontSave", "saveFrame", "saveQB"},
         TYPE_FLAG_CREATES_ISLAND | TYPE_FLAG_MAY_DROP_ON_RIM | TYPE_FLAG_MAY_DROP_ON_ISLE | TYPE_FLAG_SURFACE |
             TYPE_FLAG_RAND_FRAME | TYPE_FLAG_MATCH_FRAME | TYPE_FLAG_OPAQUE_COLLIDE | TYPE_FLAG_DONT_SAVE |
             TYPE_FLAG_SAVE_FRAME | TYPE_FLAG_SAVE_QB,
         0, 0},
        {{"dropblocking"}, 0, gDROP_BLOCKING, 0},
        {{"blocking"}, 0, gBLOCKING | gDROP_BLOCKING, 0},
        {{"shotblocking", "fencePost", "fence", "buried", "nugget", "bomb", "emplacement", "bridge", "walker",
          "balloon", "island", "islandThreeByThree", "factory", "vortex", "edgefarm", "guy", "geyser", "flyer",
          "residence", "fringe", "priest", "dais", "altar"},
         0,
         gSHOT_BLOCKING | gFENCE_POST | gFENCE | gBURIED | gNUGGET | gBOMB | gEMPLACEMENT | gBRIDGE | gWALKER |
             gBALLOON | gISLAND | gISLAND_THREE_BY_THREE | gFACTORY | gVORTEX | gEDGE_FARM | gGUY | gGEYSER |
             gFLYER | gRESIDENCE | gFRINGE | gPRIEST | gDAIS | gALTAR,
         0},
        {{"focus", "predictable", "unheardOf"}, 0, 0, 0},
        {{"dontdrawdefault"}, 0, 0, 1},
        // The two shadows exclude each other: the second is refused.
        {{"shadow", "flyershadow"}, TYPE_FLAG_SHADOW, 0, 1},
        {{"flyershadow", "shadow"}, TYPE_FLAG_FLYER_SHADOW, 0, 1},
    };
    for (const FlagCase& c : cases)
    {
        TypeDefinition definition;
        definition.flags = c.words;
        int before = capture.reports();
        // The table is not reset between rows, so all rows fill the same record. The exact
        // comparisons below therefore also require that a definition replaces the flags and genus
        // left by the row before.
        RiftType& record = interpret(definition);
        EXPECT_EQ(record.typeFlags, c.typeFlags) << c.words[0];
        EXPECT_EQ(record.genus, c.genus) << c.words[0];
        EXPECT_EQ(capture.reports() - before, c.reports) << c.words[0];
    }
}

// One attribute with a predicate on the finished record. The predicate is a std::function because
// the description row captures a local string, which a plain function pointer could not do.
struct AttributeCase
{
    const char* name;
    TypeValue value;
    std::function<bool(const RiftType&)> holds;
    int reports;
};

TEST_F(TypeInterpreterTest, AttributesCheckKindsAndWriteTheirFields)
{
    // Longer than the description field keeps: of 50 characters the first 39 remain, without a
    // report. Overlong mana (10 letters) and class (24 letters) are instead refused with a report
    // and stay empty.
    const std::string fifty(50, 'd');
    // Integer fields drop the fraction toward zero: 50.7 gives 50 and -3.7 gives -3. A level is
    // stored as an index one lower, so 3 becomes 2. A ratio of 0.5 gives a hot foot of 8 in X but
    // 5 in Y. A value of the wrong kind, such as maxHitPoints as a string, is reported and leaves
    // the field at its default. An unknown group word gives -1 without a report, and a usage of 0
    // does not set the mana flag.
    const AttributeCase cases[] = {
        {"MAXHITPOINTS", number(50.7f),
         [](const RiftType& r) { return r.maxHitPoints == 50 && (r.typeFlags & TYPE_FLAG_HAS_HIT_POINTS); }, 0},
        {"maxHitPoints", text("50"), [](const RiftType& r) { return r.maxHitPoints == 0 && r.typeFlags == 0; }, 1},
        {"helpText", text("one\\ntwo\\"), [](const RiftType& r) { return r.helpText == "one \ntwo\\"; }, 0},
        {"minUsage", number(2), [](const RiftType& r) { return r.minUsage[0] == 2 && (r.typeFlags & TYPE_FLAG_USES_MANA); }, 0},
        {"maxUsage", number(3), [](const RiftType& r) { return r.maxUsage[0] == 3; }, 0},
        {"maxRainBattleUsage", number(4), [](const RiftType& r) { return r.maxUsage[0] == 4; }, 0},
        {"maxThunderBattleUsage", number(5), [](const RiftType& r) { return r.maxUsage[1] == 5; }, 0},
        {"maxWindBattleUsage", number(0), [](const RiftType& r) { return r.maxUsage[2] == 0 && r.typeFlags == 0; }, 0},
        {"footx", number(3.9f), [](const RiftType& r) { return r.footX == 3; }, 0},
        {"foot_y", number(8), [](const RiftType& r) { return r.footY == 8; }, 0},
        {"foot_x", number(9), [](const RiftType& r) { return r.footX == 1; }, 1},
        {"footy", number(0), [](const RiftType& r) { return r.footY == 1; }, 1},
        {"height", number(2), [](const RiftType& r) { return r.height == 2; }, 0},
        {"range", number(6.5f), [](const RiftType& r) { return r.getRange() == 6.5f; }, 0},
        {"hpPerSec", number(1.5f), [](const RiftType& r) { return r.getHpPerSec() == 1.5f; }, 0},
        {"delayBetweenShots", number(0.25f), [](const RiftType& r) { return r.delayBetweenShots == 0.25f; }, 0},
        {"constructionRate", number(12), [](const RiftType& r) { return r.constructionRate == 12; }, 0},
        {"speed", number(2), [](const RiftType& r) { return r.speed == 2; }, 0},
        {"turningSpeed", number(3), [](const RiftType& r) { return r.turningSpeed == 3; }, 0},
        {"cost", number(350), [](const RiftType& r) { return r.cost == 350; }, 0},
        {"hotFootRatioX", number(0.5f), [](const RiftType& r) { return r.hotFootX == 8; }, 0},
        {"hotFootRatioY", number(0.5f), [](const RiftType& r) { return r.hotFootY == 5; }, 0},
        {"priority", number(-3.7f), [](const RiftType& r) { return r.priority == -3; }, 0},
        {"orientations", number(4), [](const RiftType& r) { return r.orientations == 4; }, 0},
        {"damageEffect", number(2), [](const RiftType& r) { return r.damageEffect == 2; }, 0},
        {"artifactChanceClass", number(3), [](const RiftType& r) { return r.artifactChanceClass == 3; }, 0},
        {"artifactFrame", number(4), [](const RiftType& r) { return r.artifactFrame == 4; }, 0},
        {"techBit", number(7), [](const RiftType& r) { return r.techBit == 7; }, 0},
        {"techBit", number(NAN), [](const RiftType& r) { return r.techBit == 0; }, 0},
        {"level", number(3), [](const RiftType& r) { return r.levelIndex == 2; }, 0},
        {"theme", text("Rain"), [](const RiftType& r) { return r.theme == themeRAIN; }, 0},
        {"theme", text("sun"), [](const RiftType& r) { return r.theme == themeSUN; }, 0},
        {"theme", text(""), [](const RiftType& r) { return r.theme == themeNONE; }, 0},
        {"theme", number(1), [](const RiftType& r) { return r.theme == themeNONE; }, 1},
        {"group", text("CANNON"), [](const RiftType& r) { return r.group == grCANNON; }, 0},
        {"group", text("misc"), [](const RiftType& r) { return r.group == grMISC; }, 0},
        {"group", text("boat"), [](const RiftType& r) { return r.group == -1; }, 0},
        {"mana", text("WWRRTTSSW"), [](const RiftType& r) { return std::string(r.mana) == "WWRRTTSSW"; }, 0},
        {"mana", text("wwwwwwwwww"), [](const RiftType& r) { return r.mana[0] == '\0'; }, 1},
        {"class", text("Gun"), [](const RiftType& r) { return std::string(r.className) == "Gun"; }, 0},
        {"class", text("abcdefghijklmnopqrstuvwx"), [](const RiftType& r) { return r.className[0] == '\0'; }, 1},
        {"description", text(fifty.c_str()),
         [&](const RiftType& r) { return std::string(r.description) == fifty.substr(0, 39); }, 0},
        {"researchDepend", text("sunCannon"), [](const RiftType& r) { return r.researchDepend == "sunCannon"; }, 0},
        {"fireSound", text("boom.wav"), [](const RiftType& r) { return r.sounds[fireSound] == nullptr; }, 0},
        {"crew", ident("anything"), [](const RiftType&) { return true; }, 0},
        {"joyFactor", number(1), [](const RiftType&) { return true; }, 0},
        {"rangeConst", number(1), [](const RiftType& r) { return r.range == 0; }, 1},
        {"hotFootX", number(1), [](const RiftType& r) { return r.hotFootX == 0; }, 1},
        {"noSuchThing", number(1), [](const RiftType&) { return true; }, 1},
        {"zorder", ident("zoBRIDGE"), [](const RiftType& r) { return r.depth == 0; }, 1},
    };
    for (const AttributeCase& c : cases)
    {
        // Gives each row a new record. The foot_x row, for example, expects the default 1 although
        // an earlier row wrote 3 to footX, and a second range or cost must not meet an old value.
        SetUp();
        TypeDefinition definition;
        definition.attributes.push_back({c.name, c.value});
        // Read after SetUp(), so that only reports from interpreting this row are counted.
        int before = capture.reports();
        const RiftType& record = interpret(definition);
        EXPECT_TRUE(c.holds(record)) << c.name;
        EXPECT_EQ(capture.reports() - before, c.reports) << c.name;
    }
}

TEST_F(TypeInterpreterTest, SetOnceFieldsReportASecondValue)
{
    // The same attribute twice in one definition; the order of the two entries decides which value
    // remains.
    TypeDefinition definition;
    definition.attributes.push_back({"range", number(3)});
    definition.attributes.push_back({"range", number(4)});
    int before = capture.reports();
    // The second value is reported but still written, so 3 followed by 4 leaves 4. The interpreter
    // runs inside this expectation, so the count must be taken before it and compared after it.
    EXPECT_FLOAT_EQ(interpret(definition).range, 4.0f);
    EXPECT_EQ(capture.reports() - before, 1);
    // The report quotes the condition that failed, which shows that the check looks at the field's
    // old value.
    EXPECT_NE(capture.text().find("range == 0.0f"), std::string::npos);
}

} // namespace
