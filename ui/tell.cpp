/// @file Tells by name: the lookup with its arguments, the box filled from the text
/// (configuration expansion, mark-up, directives, the default buttons), runs without a
/// box, formatted message boxes, command strings and the tell packet of the game server.
#include "ui/ui.h"

#include "core/ConfigInterface.h"
#include "core/InputEvent.h"
#include "core/commands.h"
#include "core/config.h"
#include "core/mxassert.h"
#include "core/state.h"
#include "core/strutil.h"
#include "core/trace.h"
#include "core/xlat.h"
#include "net/mxtrans.h"
#include "net/packetCatalogue.h"
#include "net/packetSource.h"
#include "ui/HtmlGump.h"
#include "ui/TellGump.h"
#include "ui/fortSpec.h"
#include "ui/tellText.h"
#include "units/mission.h"

#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

/// The expanded and the converted text of a tell, each cut at this size.
constexpr int TELL_TEXT_SIZE = 4096;
/// Characters of one argument of a tell name.
constexpr int ARGUMENT_SIZE = 1024;
/// The formatted text of a message box.
constexpr int MESSAGE_SIZE = 1024;
/// The longest tell text a packet carries, its terminator included.
constexpr int TELL_PACKET_TEXT = 256;
constexpr int MESSAGE_WIDTH = 400, MESSAGE_HEIGHT = 30;

int lastTellHandle = 0;
/// The name of the tell whose box opened last.
std::string lastTellShown;
int messageHandle = 0;
std::string previousTellName;

/// Who asked for a tell: the program itself, or the game server by packet (whose
/// request may only name a tell; the tell's own directives act, its command tags and
/// "cmd:" links do not).
enum class TellSource
{
    Program,
    Peer,
};

std::unique_ptr<Configuration> tellTexts;
std::string tellTextsFile;

/// The tell file, read as the configuration "tell" when first needed.
Configuration* tellFile()
{
    const std::string file = getConfigString("missionSpec", "tell");
    if (!tellTexts || file != tellTextsFile)
    {
        tellTexts.reset();
        tellTexts = std::make_unique<Configuration>("tell");
        tellTextsFile = file;
        if (!file.empty() && !tellTexts->loadFile(file.c_str()))
            trace(19, "The tell file %s could not be read.\n", file);
    }
    return tellTexts.get();
}

/// The raw text of a tell: "section.key" from that store (not for a peer), else the
/// mission's tells, else the tell file.
bool findTellText(const std::string& bare, TellSource source, std::string& raw)
{
    const size_t dot = bare.find('.');
    if (dot != std::string::npos && source == TellSource::Program)
        if (const Configuration* store = findConfig(bare.substr(0, dot).c_str()))
            if (store->rawValueText(bare.substr(dot + 1), raw))
                return true;
    if (const Configuration* mission = missionTellConfiguration())
        if (mission->rawValueText(bare, raw))
            return true;
    const Configuration* file = tellFile();
    return file && file->rawValueText(bare, raw);
}

/// A tell name with its arguments looked up; "param" holds the arguments (each read
/// back as it was stored, never expanded again) while it lives, so that the text it
/// opens can refer to them.
struct TellRequest
{
    Configuration param{"param"};
    std::string bare;
    std::string raw;
    bool found = false;

    TellRequest(const char* name, TellSource source)
    {
        const char* open = std::strchr(name, '(');
        bare.assign(name, open ? size_t(open - name) : std::strlen(name));
        if (open)
        {
            int n = 0;
            for (const char* a = open + 1; *a;)
            {
                const size_t length = std::strcspn(a, ",)");
                const std::string text(a, length);
                // The program's own arguments are configuration texts; a peer's are
                // shown as they stand.
                std::string argument;
                if (source == TellSource::Program)
                    argument = expandConfigText(text.c_str(), ARGUMENT_SIZE + 1);
                else
                    argument = literalTellText(text.c_str());
                if (argument.size() > size_t(ARGUMENT_SIZE))
                    argument.resize(size_t(ARGUMENT_SIZE));
                param.set(std::to_string(++n).c_str(), argument.c_str());
                a += length;
                if (*a != ',')
                    break;
                ++a;
            }
        }
        if (bare != previousTellName)
        {
            globalConfiguration.set("priorTell", previousTellName.c_str());
            previousTellName = bare;
        }
        if (source == TellSource::Peer && (bare.empty() || bare.find('.') != std::string::npos))
        {
            trace(19, "The game server asked for the tell \"%s\", which is no bare tell name; refused.\n", name);
            return;
        }
        found = findTellText(bare, source, raw);
        if (!found)
            trace(29, "TELL cannot find \"%s\".\n", name);
    }
};

/// Letters and digits outside the escapes: what makes a box worth showing.
bool hasReadableText(const char* styled)
{
    for (const char* c = styled; *c; ++c)
    {
        if (*c == '~' && c[1])
        {
            ++c;
            if (*c == '[' && c[1] == 'I')
                return true;
            if (*c == '[')
                while (c[1] && *c != ']')
                    ++c;
            continue;
        }
        const unsigned char u = static_cast<unsigned char>(*c);
        if (std::isalnum(u) || u >= 0xC0 || u == 0xA8 || u == 0xB8)
            return true;
    }
    return false;
}

/// The directives of the default buttons: the tell "OkButton", else a plain "OK".
std::string okButtonDirectives()
{
    std::string raw;
    if (!findTellText("OkButton", TellSource::Program, raw))
        raw = std::string("$Button=") + translateText("OK") + ",DoNothing,0";
    std::vector<char> expanded(static_cast<size_t>(TELL_TEXT_SIZE));
    expandConfigTextInto(expanded.data(), raw.c_str(), TELL_TEXT_SIZE);
    return expanded.data();
}

/// Expands and converts the text; its command tags run (for the program's own tells,
/// also without a box). With a box: answers false when the text holds nothing readable,
/// else gives the box its directives and its text and places it as a dialog.
bool fillTell(TellGump* box, const char* text, TellSource source)
{
    std::vector<char> expanded(static_cast<size_t>(TELL_TEXT_SIZE)), converted(static_cast<size_t>(TELL_TEXT_SIZE));
    std::vector<char> silentLinks(box ? 0 : size_t(HTML_LINKS_SIZE));
    expandConfigTextInto(expanded.data(), text ? text : "", TELL_TEXT_SIZE);
    HtmlConverter converter(converted.data(), TELL_TEXT_SIZE, box ? box->links : silentLinks.data(), HTML_LINKS_SIZE,
                            LinkOrigin::LocalData);
    converter.runCommands = source == TellSource::Program;
    converter.convert(expanded.data());
    if (!box)
        return false;
    if (!hasReadableText(converted.data()))
        return false;
    std::string body = converted.data();
    if (!box->parseDirectives(body))
    {
        std::string defaults = okButtonDirectives();
        box->parseDirectives(defaults);
    }
    body += "\n";
    restoreLiteralMarks(body);
    box->setText(body.c_str());
    voidIfPlaced(box);
    box->place(0, 0, rootGump, 0);
    box->setDialog(true);
    return true;
}

int openTell(const char* text, bool silent, int width, int height, TellSource source)
{
    if (silent)
    {
        fillTell(nullptr, text, source);
        return 0;
    }
    // Before the interface exists (start-up, programs without a screen) the text goes
    // to the trace.
    if (!rootGump || !interfaceOpensTells)
    {
        std::string shown = text ? text : "";
        restoreLiteralMarks(shown);
        trace(29, "%s\n", shown);
        return 0;
    }
    auto* box = new TellGump(float(width), float(height),
                             source == TellSource::Peer ? LinkOrigin::Remote : LinkOrigin::LocalData);
    lastTellHandle = box->uniqueHandle;
    if (fillTell(box, text, source))
        return box->uniqueHandle;
    box->kill();
    lastTellHandle = 0;
    return 0;
}

/// A tell by name: the start screen or the blank fort for "BLANK", else the named text.
int openNamedTell(const char* name, bool silent, TellSource source)
{
    if (!name)
        return 0;
    if (source == TellSource::Program && strEqualNoCase(name, "BLANK"))
    {
        if (!curFortName()[0])
            return openStartMenu();
        gotoFortBlank();
        return 0;
    }
    TellRequest request(name, source);
    const int handle = request.found ? openTell(request.raw.c_str(), silent, 0, 0, source) : 0;
    if (handle)
        lastTellShown = name;
    return handle;
}

TellGump* liveTellBox(int handle)
{
    Gump* g = findGump(handle);
    return g && g->gumpType == GUMP_TYPE_TELL ? static_cast<TellGump*>(g) : nullptr;
}

} // namespace

int interfaceOpensTells = 1;

Gump* showTell(const char* name)
{
    return findGump(openNamedTell(name, false, TellSource::Program));
}

Gump* runTell(const char* name)
{
    openNamedTell(name, true, TellSource::Program);
    return nullptr;
}

int openTellBox(const char* text, int width, int height)
{
    return openTell(text, false, width, height, TellSource::Program);
}

int openTellText(const char* text, int width, int height)
{
    const std::string literal = escapeConfigText(literalTellText(text, true));
    return openTell(literal.c_str(), false, width, height, TellSource::Peer);
}

int openTellHtml(const char* name)
{
    if (!name)
        return 0;
    TellRequest request(name, TellSource::Program);
    if (!request.found)
        return 0;
    std::vector<char> expanded(static_cast<size_t>(TELL_TEXT_SIZE));
    expandConfigTextInto(expanded.data(), request.raw.c_str(), TELL_TEXT_SIZE);
    auto* page = new HtmlGump;
    page->setHtml(expanded.data());
    return page->uniqueHandle;
}

const char* lastTellName()
{
    return lastTellShown.c_str();
}

int openTellGumpHandle()
{
    return lastTellHandle;
}

int tellMessageArgs(const char* format, const FormatArg* args, int count)
{
    // Text arguments are shown as they stand: escaped for the expansion, marked for the
    // mark-up and the directives.
    std::vector<std::string> literals;
    literals.reserve(size_t(count));
    std::vector<FormatArg> list(args, args + count + 1);
    for (int i = 0; i < count; ++i)
        if (list[size_t(i)].kind == FormatArg::Text)
        {
            literals.push_back(escapeConfigText(literalTellText(list[size_t(i)].s, true)));
            list[size_t(i)] = FormatArg(literals.back());
        }
    char formatted[MESSAGE_SIZE];
    xlatVsprintf(formatted, sizeof formatted, translateText(format ? format : ""), list.data(), count);
    std::string text = formatted;
    if (text.empty() || text.back() != '\n')
        text += '\n';
    if (text.rfind("~.", 0) != 0 && text.find("$Button") == std::string::npos)
        text += std::string("$ButtonInstant=") + translateText("Отмена") + ",LeaveBattle,3";
    if (TellGump* box = liveTellBox(messageHandle))
    {
        if (fillTell(box, text.c_str(), TellSource::Program))
            return messageHandle;
        killGumpAndClearHandle(messageHandle);
        return 0;
    }
    messageHandle = openTellBox(text.c_str(), MESSAGE_WIDTH, MESSAGE_HEIGHT);
    return messageHandle;
}

void closeTellMessage()
{
    killGumpAndClearHandle(messageHandle);
}

void postCommandString(const char* text)
{
    if (!text)
        return;
    const size_t nameLength = std::strcspn(text, "#,;>");
    const std::string name(text, nameLength);
    std::string argument;
    if (text[nameLength] == '#' || text[nameLength] == ',')
    {
        const char* a = text + nameLength + 1;
        argument.assign(a, std::strcspn(a, ";>"));
    }
    const TellAction action = tellAction(name.c_str(), argument.c_str());
    action.post();
}

void forgetTellTexts()
{
    tellTexts.reset();
    tellTextsFile.clear();
}

void sendTellPacket(int playerId, const char* text)
{
    const size_t length = std::strlen(text ? text : "") + 1;
    if (!MX_ASSERT_TEXT(length < size_t(TELL_PACKET_TEXT), "mx->tellLength < 256"))
    {
        trace(19, "The tell \"%.40s...\" is too long for a tell packet; not sent.\n", text);
        return;
    }
    uint8_t buffer[MxTell::FIXED_SIZE + TELL_PACKET_TEXT];
    MxTell tell(buffer, sizeof buffer);
    tell.tellText(text);
    sendToTransceiver(playerId, tell.packet());
}

void onTellPacket(int transceiverId, MuxletStream*, MxPacket* packet)
{
    if (!overGameServerLink(transceiverId, "MxTell"))
        return;
    char text[TELL_PACKET_TEXT];
    MxTell(packet).tellText(text, sizeof text);
    openNamedTell(text, false, TellSource::Peer);
}
