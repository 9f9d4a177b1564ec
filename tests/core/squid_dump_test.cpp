/// @file The recursive squid dump of the trace on a fixture squid: each contained squid
/// dumped inside its container, indented by three more, and the container's END line;
/// free and unknown sids; damaged lists (a squid inside itself, a loop of siblings, a
/// free entry, a link beyond the table) and a nesting too deep, all of which end.
#include "core/debugFlags.h"
#include "core/format.h"
#include "tests/support/trace_capture.h"
#include "world/squid_fixture.h"

#include <functional>
#include <sstream>

using namespace squidtest;

namespace
{

/// The fixture squid and its contents.
struct Sids
{
    int unit = 0, content = 0, gump = 0, process = 0;
    int freed = 0; ///< an entry given back to the table
};

class SquidDumpTest : public SquidTest
{
protected:
    void SetUp() override
    {
        SquidTest::SetUp();
        setTraceIndent(0);
    }
    void TearDown() override
    {
        setTraceIndent(0);
        SquidTest::TearDown();
    }

    /// A unit holding a content form and a gump form, which holds a process form.
    Sids layFixture()
    {
        Sids s;
        s.unit = popNew(tDude, 20.5f, 20.5f)->getSid();
        s.content = getSquid(s.unit)->addContainedType(tIsle, 0, 0, 0, 0);
        Squid* g = createSquid(gumpFormType, allocSERVER);
        g->insertInto(s.unit, 0);
        s.gump = g->getSid();
        Squid* p = createSquid(processFormType, allocSERVER);
        p->insertInto(s.gump, 0);
        s.process = p->getSid();
        Squid* gone = createSquid(tDude, allocSERVER);
        s.freed = gone->getSid();
        gone->destroySquid(0);
        return s;
    }

    /// The dump's outline: for each squid's first line "indent:sid", for the end and
    /// message lines "indent:text"; the other lines of a squid's own dump left out.
    static std::vector<std::string> outline(const std::function<void()>& dump)
    {
        std::vector<std::string> out;
        {
            TraceCapture capture("squid_dump_trace.txt");
            dump();
            std::istringstream in(capture.text());
            for (std::string line; std::getline(in, line);)
            {
                size_t at = 0;
                while (at + 1 < line.size() && line[at] == '~')
                    at += 2;
                const size_t text = line.find_first_not_of(' ', at);
                if (text == std::string::npos)
                    continue;
                const std::string indent = std::to_string(text - at) + ":";
                const std::string rest = line.substr(text);
                if (rest.find("~n Base type=") == 4)
                    out.push_back(indent + rest.substr(0, 4));
                else if (rest.rfind("END ", 0) == 0 || rest.rfind("sid ", 0) == 0 || rest.rfind("contents ", 0) == 0)
                    out.push_back(indent + rest);
            }
        }
        EXPECT_EQ(getTraceIndent(), 0) << "the indentation is put back";
        return out;
    }
};

std::string id(int sid)
{
    return formatString("%04d", sid);
}

TEST_F(SquidDumpTest, ContainedSquidsAreDumpedInsideTheirContainerEachListClosedByItsEnd)
{
    const Sids t = layFixture();
    // The newest form comes first in a list.
    EXPECT_EQ(outline([&] { dumpSid(t.unit); }),
              (std::vector<std::string>{"0:" + id(t.unit), "3:" + id(t.gump), "6:" + id(t.process),
                                        "3:END " + id(t.gump), "3:" + id(t.content), "0:END " + id(t.unit)}));
    EXPECT_EQ(outline([&] { dumpSid(t.process); }), std::vector<std::string>{"0:" + id(t.process)})
        << "no list, no end";

    struct Case
    {
        int sid;
        std::vector<std::string> lines;
    } cases[] = {
        {0, {}},
        {t.freed, {"0:sid " + std::to_string(t.freed) + " is free"}},
        {-1, {"0:sid -1 is outside the squid table"}},
        {numSquids, {"0:sid " + std::to_string(numSquids) + " is outside the squid table"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(outline([&] { dumpSid(c.sid); }), c.lines) << c.sid;
    EXPECT_EQ(reports(), 0);
}

TEST_F(SquidDumpTest, DamagedListsAndDeepNestingEndTheDump)
{
    struct Case
    {
        const char* what;
        std::function<void(const Sids&)> damage;
        std::function<std::vector<std::string>(const Sids&)> lines;
    } cases[] = {
        {"a squid in its own list",
         [](const Sids& t) { getSquid(t.unit)->head = uint16_t(t.unit); },
         [](const Sids& t) {
             return std::vector<std::string>{"0:" + id(t.unit), "3:sid " + std::to_string(t.unit) + " is dumped already",
                                             "0:END " + id(t.unit)};
         }},
        {"siblings that lead back to the first",
         [](const Sids& t) { getSquid(t.content)->next = uint16_t(t.gump); },
         [](const Sids& t) {
             return std::vector<std::string>{"0:" + id(t.unit), "3:" + id(t.gump), "6:" + id(t.process),
                                             "3:END " + id(t.gump), "3:" + id(t.content),
                                             "3:sid " + std::to_string(t.gump) + " is dumped already",
                                             "0:END " + id(t.unit)};
         }},
        {"a free entry in the list, whose link belongs to the free list",
         [](const Sids& t) { getSquid(t.gump)->next = uint16_t(t.freed); },
         [](const Sids& t) {
             return std::vector<std::string>{"0:" + id(t.unit), "3:" + id(t.gump), "6:" + id(t.process),
                                             "3:END " + id(t.gump), "3:sid " + std::to_string(t.freed) + " is free",
                                             "0:END " + id(t.unit)};
         }},
        {"a link beyond the table",
         [](const Sids& t) { getSquid(t.process)->next = 40000; },
         [](const Sids& t) {
             return std::vector<std::string>{"0:" + id(t.unit), "3:" + id(t.gump), "6:" + id(t.process),
                                             "6:sid 40000 is outside the squid table", "3:END " + id(t.gump),
                                             "3:" + id(t.content), "0:END " + id(t.unit)};
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SquidTest::SetUp();
        const Sids t = layFixture();
        c.damage(t);
        EXPECT_EQ(outline([&] { dumpSid(t.unit); }), c.lines(t));
    }

    // Forms inside forms, deeper than a dump goes: the levels below the limit, then a
    // line that says where it stopped; every level that was opened is closed.
    std::vector<int> chain{popNew(tDude, 30.5f, 30.5f)->getSid()};
    for (int i = 0; i < MAX_SID_DUMP_DEPTH + 5; ++i)
    {
        Squid* f = createSquid(gumpFormType, allocSERVER);
        f->insertInto(chain.back(), 0);
        chain.push_back(f->getSid());
    }
    const std::vector<std::string> lines = outline([&] { dumpSid(chain.front()); });
    const int shown = MAX_SID_DUMP_DEPTH;
    ASSERT_EQ(lines.size(), size_t(2 * shown + 1));
    for (int level = 0; level < shown; ++level)
    {
        EXPECT_EQ(lines[size_t(level)], std::to_string(3 * level) + ":" + id(chain[size_t(level)]));
        EXPECT_EQ(lines[lines.size() - 1 - size_t(level)], std::to_string(3 * level) + ":END " + id(chain[size_t(level)]));
    }
    EXPECT_EQ(lines[size_t(shown)],
              std::to_string(3 * shown) + ":contents of " + id(chain[size_t(shown - 1)]) + " nested too deep");
}

} // namespace
