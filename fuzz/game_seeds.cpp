/// @file Writes the seed corpus of the fuzz targets over the whole game, each folder
/// named after its target: files of the data set, and files written by the game's own
/// writers. Usage: make_game_seeds SEEDS DATA-SOURCES [GENERATED-DATA-DIRECTORY]
#include "game_support.h"

#include "core/ConfigInterface.h"
#include "core/MemStream.h"
#include "core/crashState.h"
#include "core/fortIdentity.h"
#include "core/scrambleKey.h"
#include "core/state.h"
#include "display/ColorSort.h"
#include "display/palette.h"
#include "display/playerColors.h"
#include "net/Player.h"
#include "net/badges.h"
#include "world/MainSquid.h"
#include "world/RiftTypeNumbers.h"
#include "world/squidTable.h"
#include "world/template.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

constexpr size_t LONGEST = 8192; ///< the targets' longest input

// Set once in main before any seed function runs; every save goes below it.
fs::path seeds;

// Cuts the bytes to LONGEST, so a longer source file is stored as its first 8192 bytes, and
// replaces an existing seed of the same name.
void save(const std::string& kind, const std::string& name, const std::string& bytes)
{
    fs::create_directories(seeds / kind);
    std::ofstream(seeds / kind / name, std::ios::binary) << bytes.substr(0, LONGEST);
}

// A file that cannot be opened yields an empty string, not an error, so a wrong path shows up as
// an empty seed.
std::string load(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

/// A wave file cut to the targets' longest input, its data chunk and form shortened to
/// match (bytes that are no wave file stay as they are).
std::string shortenedWave(std::string bytes)
{
    if (bytes.size() <= LONGEST || bytes.compare(0, 4, "RIFF") != 0)
        return bytes;
    bytes.resize(LONGEST);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
    };
    // Chunks start at 12, after "RIFF", the form size and "WAVE". The condition keeps the 8-byte
    // chunk header inside the cut file, so the size can be read and patched.
    for (size_t at = 12; at + 8 <= bytes.size();)
    {
        uint32_t size = 0;
        for (int i = 0; i < 4; ++i)
            size |= uint32_t(uint8_t(bytes[at + 4 + size_t(i)])) << (8 * i);
        if (bytes.compare(at, 4, "data") == 0)
        {
            // Rounded down to a multiple of 4, so 16-bit stereo frames stay whole. With the data
            // chunk at 36, 8192 - 36 - 8 gives 8148.
            put32(at + 4, uint32_t(bytes.size() - at - 8) & ~3u);
            break;
        }
        // An odd chunk is followed by a pad byte that its size does not count; without the last
        // term the walk would land one byte short of the next chunk.
        at += 8 + size + (size & 1);
    }
    put32(4, uint32_t(bytes.size() - 8));
    return bytes;
}

/// Files of a data directory matching the extension, at most count of them.
void copyFrom(const fs::path& dir, const std::string& extension, const std::string& kind, size_t count)
{
    // With the error code, a missing directory gives an empty listing instead of an exception, and
    // nothing is copied.
    std::error_code ec;
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir, ec))
        if (entry.path().extension() == extension)
            found.push_back(entry.path());
    // Directory order is unspecified; sorting makes the first count files the same on each run.
    std::sort(found.begin(), found.end());
    for (size_t i = 0; i < found.size() && i < count; ++i)
        save(kind, found[i].filename().string(), shortenedWave(load(found[i])));
}

// Low byte first: 258 becomes 02 01. The braces build the string from two characters, so a zero
// byte is kept and does not end it.
std::string le16(int v)
{
    return {char(v & 0xFF), char((v >> 8) & 0xFF)};
}

std::string le32(uint32_t v)
{
    return le16(int(v & 0xFFFF)) + le16(int(v >> 16));
}

/// A RIFF WAVE file: a format chunk of formatBytes (14, 16 or 18) and a data chunk.
std::string wave(int channels, int rate, int bits, int formatBytes, const std::string& pcm)
{
    // Bytes per frame: 2 channels of 16 bits give 4, and 44100 frames a second then give a byte
    // rate of 176400.
    const int align = channels * bits / 8;
    std::string fmt = le16(1) + le16(channels) + le32(uint32_t(rate)) + le32(uint32_t(rate * align)) + le16(align);
    // The fields so far take 14 bytes. The sample width brings them to 16, and an empty
    // extension's length to 18; at 14 the file never states its bits.
    if (formatBytes >= 16)
        fmt += le16(bits);
    if (formatBytes >= 18)
        fmt += le16(0);
    std::string body = "WAVE";
    body += "fmt " + le32(uint32_t(fmt.size())) + fmt;
    body += "LIST" + le32(3) + "abc" + '\0'; // an odd chunk and its pad byte
    body += "data" + le32(uint32_t(pcm.size())) + pcm;
    // The form size counts "WAVE" and the chunks but not the 8 bytes before them: 600 data bytes
    // with a 16-byte format give 648 in a file of 656.
    return "RIFF" + le32(uint32_t(body.size())) + body;
}

// Bytes rise by 7 and wrap at 256, so byte 37 is 259 - 256 = 3. As 7 is odd, all 256 values occur
// before the pattern repeats.
std::string ramp(size_t bytes)
{
    std::string s(bytes, '\0');
    for (size_t i = 0; i < bytes; ++i)
        s[i] = char(i * 7);
    return s;
}

void configurationSeeds(const fs::path& sources)
{
    save("config", "setup.cfg", load(sources / "d" / "setup.cfg"));
    // With b = 2, {x{b}} spells x2, a key the text also holds, while {missing|[{b}]} names a key
    // it lacks and puts a reference in the default.
    save("config", "references.cfg",
         "[user.cfg]\r\nb = 2\r\na = 1{b}3 // note\r\nd = {missing|[{b}]}\r\nq = \"quoted `\" {b}\"\r\n"
         "n = {x{b}}\r\nx2 = deep\r\ne = {_HOME}\r\nm = {@m1.key}\r\nmissionSpec = d\\{local.1}.cfg\r\n"
         "r = {&HKEY_USERS\\a#b|none}\r\nl = {local.1}`t`n`{`}\r\n[END]\r\n");
    // a refers to itself three times, and b and c to each other, so neither has an end. k0 is
    // finite but fans out: three k1, nine k2, hence nine z.
    save("config", "cycles.cfg", "a = {a}{a}{a}\nb = x{c}\nc = y{b}\nk0 = {k1}{k1}{k1}\nk1 = {k2}{k2}{k2}\nk2 = z\n");
    std::string options = std::string(OPTIONS_FILE_MARKER) + "\r\nsoundVolume = \"7\"\r\nfort.mySubHandle = \"Ostrava\"\r\n";
    // Scrambled in place after the whole text is assembled, so the marker line is scrambled too
    // and the length stays the same.
    scrambleBytes(reinterpret_cast<unsigned char*>(options.data()), int64_t(options.size()), 0);
    save("config", "options.cfg", options);
}

// Types are loaded and the board emptied before any squid is created. The fort stays open in slot
// 1 until both its file and its stripped image are saved, so closing comes last.
void templateSeeds()
{
    fuzzgame::loadSourceTypes();
    fuzzgame::freshFortBoard();
    closeAllTemplates();
    Template& fort = templateSlot(1);
    fort.create("d\\seed.fort");
    fort.writeSubscriber(4242, "Ostrava");
    fort.getState()[3] = 1;
    // The record is filled before writeCoreData, just as the badge table is before writeBadges.
    myCoreData()->totalGames = 12;
    myCoreData()->rank = 3;
    fort.writeCoreData();
    clearBadgeTable();
    setBadgeCount(sunArcherType, 3);
    fort.writeBadges();
    fort.writeTypeNames();
    fort.writeTechnology();
    fort.writeMoney();
    fort.writeDeck();
    const int types[] = {residenceType, daisType, sunFactoryType, fenceShieldType, windArcherType, dudeType};
    float x = 2.0f;
    for (int type : types)
    {
        Squid* s = createSquid(type, allocSERVER);
        if (MainSquid* m = s ? s->asMainSquid() : nullptr)
            m->popTo(x, 3.0f, 0);
        // Advances even when no squid was made, so each type keeps its own place: 2, 5, 8 and so
        // on to 17.
        x += 3.0f;
    }
    fort.writeTerritories();
    fort.write();
    // Reads back the file that write() has just put in the scratch directory, so this must follow
    // it.
    save("template", "fort", load(fuzzgame::scratchPath("d\\seed.fort")));
    // freshFortBoard left fort mode on; the stripped image is made with the battle flags instead.
    // Only the battle flag is reset afterwards.
    inFortMode = 0;
    inBattleMode = 1;
    descendedTerritory = 0;
    MemStream image;
    fort.makeStrippedImage(image);
    save("template", "stripped", std::string(reinterpret_cast<const char*>(image.buffer), size_t(image.end)));
    inBattleMode = 0;
    closeAllTemplates();
}

// Fills players 1 to 3 with distinct names, addresses and subIds 101 to 103, then lets the game
// write its state file and copies that from the scratch directory.
void stateSeeds()
{
    inSingle = 0;
    setMyPlayerId(2, 1);
    for (int id = 1; id <= 3; ++id)
    {
        Player& p = *getPlayer(id);
        p.subId = 100 + id;
        std::snprintf(p.name, sizeof p.name, "Player %d", id);
        std::snprintf(p.address, sizeof p.address, "127.0.0.%d", id);
        p.flags = PF_LOGGED_IN | PF_READY;
    }
    writeStateFile();
    save("state", "state.dat", load(fuzzgame::scratchPath(stateFileName())));
}

void paletteSeeds(const fs::path& dataset)
{
    std::string rgb = "JASC-PAL" + std::string(768, '\0');
    std::string quads(1024, '\0');
    for (int i = 0; i < 256; ++i)
    {
        // Entry i starts at 8 + 3 * i, past the 8-byte signature. Entry 200, component 1 is 400 &
        // 0xFF = 144.
        for (int c = 0; c < 3; ++c)
            rgb[size_t(8 + 3 * i + c)] = char((i * (c + 1)) & 0xFF);
        // Four bytes an entry, the fourth left zero. Entry 100, component 0 is 255 - 200 = 55.
        for (int c = 0; c < 3; ++c)
            quads[size_t(4 * i + c)] = char(255 - ((i * (c + 2)) & 0xFF));
    }
    save("palette", "rgb.col", rgb);
    save("palette", "quads.col", quads);
    if (!dataset.empty())
        copyFrom(dataset, ".col", "palette", 4);
    initColorSort();
    buildColorTables();
    // Writes the tables built by the two calls before it; the next line reads the resulting file.
    writeColorData();
    save("palette", "color.dat", load(fuzzgame::scratchPath((std::string("d\\") + COLOR_DATA_FILE).c_str())));
}

void waveSeeds(const fs::path& dataset)
{
    save("wave", "mono8.wav", wave(1, 22050, 8, 16, ramp(600)));
    save("wave", "stereo16.wav", wave(2, 44100, 16, 18, ramp(1200)));
    // A 14-byte format and 301 data bytes: with 2-byte frames the data ends in the middle of one.
    save("wave", "short-format.wav", wave(1, 11025, 16, 14, ramp(301)));
    if (!dataset.empty())
    {
        copyFrom(dataset / "sound", ".wav", "wave", 3);
        copyFrom(dataset / "music", ".mus", "wave", 1);
    }
}

void markupSeeds()
{
    save("markup", "page.htm",
         "<h1>Help</h1>Text <b>bold</b> <i>quiet</i> <c>high</c> <q>quote</q><br><p>More <!\"fortGump.3\">"
         "<a href=\"#Rules\">rules</a> <a name=x>x</a><?on=>shown<?!on=>hidden</?></?><ba=\"sky.gif\"><~r>red"
         "<$Tell#Hello><h3>Part</h3><p>end</a>after");
    // The last "~[" is never closed, so the text also runs a bracketed escape into the line break
    // and the end.
    save("markup", "escapes.txt",
         "~0~1~2~3~4~5~6~*~.~B~E~I~N~b~g~i~j~k~l~m~n~o~q~r~t~w~x~y~~~Z~[Inugget.*]~[Inugget.#2]~[Inugget.&]"
         "~[Inugget.B-3]~[I12.999]~[WbigImpact.wav]~[T42]linked~[T0]~[Q]~[open\nline two\n");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    seeds = fs::absolute(argv[1]);
    const fs::path sources = fs::absolute(argv[2]);
    // An empty third argument counts as none given.
    const fs::path dataset = argc > 3 && *argv[3] ? fs::absolute(argv[3]) : fs::path();
    // Creates the scratch directory that the template, state and palette seeds are written to and
    // read from, so it comes before them. That directory is removed at exit; the seeds lie under
    // their own path.
    fuzzgame::start();
    configurationSeeds(sources);
    templateSeeds();
    stateSeeds();
    // A data directory that does not exist is passed as an empty path, which leaves just the
    // generated seeds.
    paletteSeeds(dataset.empty() || !fs::exists(dataset) ? fs::path() : dataset);
    waveSeeds(dataset.empty() || !fs::exists(dataset) ? fs::path() : dataset);
    markupSeeds();
    std::printf("game seeds written to %s\n", seeds.string().c_str());
    return 0;
}
