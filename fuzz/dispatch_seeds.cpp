/// @file Writes the seeds of the dispatcher's fuzz target: for every type of the
/// catalogue a well-formed packet, from a peer that may send it, alone and in a
/// container; and money transfers whose fields make sense. Usage: make_dispatch_seeds
/// DIRECTORY
#include "net/MxPacket.h"
#include "net/muxletRegistry.h"
#include "net/mxtrans.h"
#include "net/packetCatalogue.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

/// The selector byte of the fuzz target for a peer of that kind (see kIds there).
int selectorFor(int senders)
{
    const int kinds[] = {FROM_PENDING, FROM_CLIENT, FROM_GAME_SERVER, FROM_ROOT_SERVER, FROM_CHALLENGE_SERVER,
                         FROM_LAN};
    for (int i = 0; i < 6; ++i)
        if (senders & kinds[i])
            return i;
    return 6;
}

std::vector<uint8_t> packetOf(const PacketLayout& layout)
{
    std::vector<uint8_t> b(4096);
    MxPacket* p = initPacket(layout.type, layout.fixedSize, 1, static_cast<int>(b.size()), b.data());
    PacketView v(p, static_cast<int>(b.size()), layout.tails);
    for (int k = 0; layout.tails[k].kind != TailLayout::END; ++k)
        if (layout.tails[k].kind == TailLayout::COUNTED)
            v.resizeTail(k, 2);
        else
            p->setLength(layout.fixedSize + 3);
    for (int i = layout.fixedSize; i < p->length(); ++i)
        b[static_cast<size_t>(i)] = static_cast<uint8_t>('a' + i % 26);
    b.resize(static_cast<size_t>(p->length()));
    return b;
}

void save(const fs::path& path, int selector, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.put(static_cast<char>(selector));
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    fs::path root = argv[1];
    fs::create_directories(root);
    for (const PacketLayout* const* s = allPacketLayouts(); *s; ++s)
    {
        if ((*s)->type <= MX_LAST_STREAM_TYPE && (*s)->type != MX_LAG_PROBE)
            continue;
        std::vector<uint8_t> one = packetOf(**s);
        int selector = selectorFor((*s)->senders);
        save(root / ("t" + std::to_string((*s)->type)), selector, one);
        std::vector<uint8_t> container = {1, MX_CONTAINER, 0, 0};
        for (int i = 0; i < 2; ++i)
            container.insert(container.end(), one.begin(), one.end());
        MxPacket::at(container.data())->setLength(static_cast<int>(container.size()));
        save(root / ("c" + std::to_string((*s)->type)), selector | 8, container);
    }
    // Money transfers whose fields make sense: a gift from player 3 (selector 1) and a
    // refund from the game server (selector 2) to player 1.
    const struct
    {
        const char* name;
        int selector, receiver, sender, kind, amount;
    } transfers[] = {{"gift108", 1, 1, 3, 0, 1000}, {"refund108", 2, 1, 0, 1, 250}};
    for (const auto& t : transfers)
    {
        std::vector<uint8_t> b(MxPacket108::FIXED_SIZE);
        MxPacket108 p(b.data(), static_cast<int>(b.size()));
        p.recipient(static_cast<uint8_t>(t.receiver));
        p.sender(static_cast<uint8_t>(t.sender));
        p.kind(static_cast<uint8_t>(t.kind));
        p.amount(t.amount);
        save(root / t.name, t.selector, b);
    }
    return 0;
}
