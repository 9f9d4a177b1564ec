/// @file The Smacker writer: block choice against the previous frame, the four trees
/// built from the blocks of the whole movie, palette and sound chunks, and the file's
/// header and tables.
#include "tools/movie_writer/SmackerWriter.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>

namespace smk
{

namespace
{

constexpr int MAX_SIZE = 4096;
/// Deepest code a tree may give: decoders limit the depth of their trees.
constexpr int MAX_SMALL_DEPTH = 16;
constexpr int MAX_BIG_DEPTH = 20;

// Block types, the low two bits of a type word.
constexpr int BLOCK_MONO = 0;
constexpr int BLOCK_FULL = 1;
constexpr int BLOCK_SKIP = 2;
constexpr int BLOCK_SOLID = 3;

/// The run lengths a type word can give, by the six bits above its block type.
constexpr int RUN_LENGTHS[64] = {
    1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,  17,  18,  19,   20,  21, 22,
    23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38,  39,  40,  41,   42,  43, 44,
    45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 128, 256, 512, 1024, 2048};

// Header flags.
constexpr uint32_t SOUND_PRESENT = 0x40000000;
constexpr uint32_t SOUND_16BIT = 0x20000000;
constexpr uint32_t SOUND_STEREO = 0x10000000;
constexpr uint8_t FRAME_PALETTE = 0x01;
constexpr uint8_t FRAME_SOUND_TRACK_0 = 0x02;
constexpr uint32_t FRAME_KEY = 0x01;

/// The 8-bit level of a stored 6-bit value.
int levelOf(int code)
{
    return code * 4 + (code >> 4);
}

int codeOf(uint8_t level)
{
    int best = 0;
    for (int c = 1; c < 64; ++c)
        if (std::abs(levelOf(c) - level) < std::abs(levelOf(best) - level))
            best = c;
    return best;
}

/// Bits written from the lowest bit of each byte up, as the format reads them.
class BitWriter
{
public:
    void put(uint32_t value, int count)
    {
        for (int i = 0; i < count; ++i)
        {
            if (used_ == 0)
                bytes.push_back(0);
            if (value >> i & 1)
                bytes.back() = uint8_t(bytes.back() | 1 << used_);
            used_ = (used_ + 1) & 7;
        }
    }
    /// A code whose first branch is bit 0 of bits.
    void putCode(const std::vector<bool>& code)
    {
        for (bool b : code)
            put(b ? 1 : 0, 1);
    }
    std::vector<uint8_t> bytes;

private:
    int used_ = 0;
};

/// A prefix tree over 8-bit or 16-bit values: built by Huffman's rule from value
/// counts, flattened until no code is deeper than a limit.
class Tree
{
public:
    Tree() = default;
    Tree(const std::map<int, int>& counts, int maxDepth)
    {
        std::map<int, int> weights = counts;
        for (;;)
        {
            build(weights);
            if (depth_ <= maxDepth)
                break;
            for (auto& [value, weight] : weights)
                weight = weight / 2 + 1;
        }
    }
    bool empty() const { return nodes_.empty(); }
    int size() const { return int(nodes_.size()); }
    const std::vector<bool>& code(int value) const { return codes_.at(value); }
    /// Node bit 1, then the 0 and the 1 subtree; leaf bit 0, then what leaf writes.
    template <class LeafWriter> void write(BitWriter& out, LeafWriter leaf) const
    {
        writeNode(out, root_, leaf);
    }

private:
    struct Node
    {
        int value = -1; ///< a leaf's value; -1 for an inner node
        int zero = -1, one = -1;
    };

    void build(const std::map<int, int>& weights)
    {
        nodes_.clear();
        codes_.clear();
        // Ties break by the order of creation, so the same counts give the same tree.
        std::set<std::pair<long long, int>> open;
        for (const auto& [value, weight] : weights)
        {
            nodes_.push_back(Node{value});
            open.insert({weight, int(nodes_.size()) - 1});
        }
        while (open.size() > 1)
        {
            const auto a = *open.begin();
            open.erase(open.begin());
            const auto b = *open.begin();
            open.erase(open.begin());
            nodes_.push_back(Node{-1, a.second, b.second});
            open.insert({a.first + b.first, int(nodes_.size()) - 1});
        }
        root_ = int(nodes_.size()) - 1;
        depth_ = 0;
        std::vector<bool> path;
        assign(root_, path);
    }
    void assign(int n, std::vector<bool>& path)
    {
        if (nodes_[n].value >= 0)
        {
            codes_[nodes_[n].value] = path;
            depth_ = std::max(depth_, int(path.size()));
            return;
        }
        path.push_back(false);
        assign(nodes_[n].zero, path);
        path.back() = true;
        assign(nodes_[n].one, path);
        path.pop_back();
    }
    template <class LeafWriter> void writeNode(BitWriter& out, int n, LeafWriter& leaf) const
    {
        if (nodes_[n].value >= 0)
        {
            out.put(0, 1);
            leaf(nodes_[n].value);
            return;
        }
        out.put(1, 1);
        writeNode(out, nodes_[n].zero, leaf);
        writeNode(out, nodes_[n].one, leaf);
    }

    std::vector<Node> nodes_;
    std::map<int, std::vector<bool>> codes_;
    int root_ = -1;
    int depth_ = 0;
};

/// One of the movie's four trees of 16-bit values, with the two byte trees that code
/// its leaves. A tree needs two leaves at least, so a lone value gets a partner.
struct BigTree
{
    std::map<int, int> counts;
    Tree low, high, values;
    int escapes[3] = {};

    void build()
    {
        if (counts.empty())
            return;
        if (counts.size() == 1)
            counts[counts.begin()->first ^ 1] = 0;
        std::map<int, int> lowCounts, highCounts;
        for (const auto& [value, count] : counts)
        {
            ++lowCounts[value & 0xFF];
            ++highCounts[value >> 8];
        }
        for (std::map<int, int>* bytes : {&lowCounts, &highCounts})
            if (bytes->size() == 1)
                (*bytes)[bytes->begin()->first ^ 1] = 0;
        low = Tree(lowCounts, MAX_SMALL_DEPTH);
        high = Tree(highCounts, MAX_SMALL_DEPTH);
        values = Tree(counts, MAX_BIG_DEPTH);
        // The three recent-value markers take values no leaf has: they stay unused.
        int found = 0;
        for (int v = 0; found < 3; ++v)
            if (!counts.count(v))
                escapes[found++] = v;
    }
    /// The byte size of the decoder's table: every node and leaf, and the three slots
    /// of recent values.
    uint32_t tableBytes() const { return values.empty() ? 0 : uint32_t(4 * (values.size() + 3)); }

    void writeHeader(BitWriter& out) const
    {
        if (values.empty())
        {
            out.put(0, 1);
            return;
        }
        out.put(1, 1);
        for (const Tree* bytes : {&low, &high})
        {
            out.put(1, 1);
            bytes->write(out, [&](int v) { out.put(uint32_t(v), 8); });
            out.put(0, 1);
        }
        for (int e : escapes)
            out.put(uint32_t(e), 16);
        values.write(out, [&](int v) {
            out.putCode(low.code(v & 0xFF));
            out.putCode(high.code(v >> 8));
        });
        out.put(0, 1);
    }
    void put(BitWriter& out, int value) const { out.putCode(values.code(value)); }
};

struct Trees
{
    BigTree mmap, mclr, full, type;
};

/// What one 4 x 4 block becomes.
struct Block
{
    int type = BLOCK_SKIP;
    int colour = 0;   ///< solid blocks
    int colours = 0;  ///< mono blocks: high colour << 8 | low colour
    int map = 0;      ///< mono blocks: bit per pixel, set for the high colour
    int rows[8] = {}; ///< full blocks: per row the codes of pixels 2, 3 and of 0, 1
};

Block chooseBlock(const uint8_t* pixels, const uint8_t* previous, int pitch, bool mayKeep)
{
    uint8_t p[16];
    bool same = true;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            p[r * 4 + c] = pixels[r * pitch + c];
            same = same && previous && previous[r * pitch + c] == p[r * 4 + c];
        }
    Block b;
    if (same && mayKeep)
        return b;
    std::set<int> used(p, p + 16);
    if (used.size() == 1)
    {
        b.type = BLOCK_SOLID;
        b.colour = p[0];
    }
    else if (used.size() == 2)
    {
        const int lo = *used.begin(), hi = *used.rbegin();
        b.type = BLOCK_MONO;
        b.colours = hi << 8 | lo;
        for (int i = 0; i < 16; ++i)
            if (p[i] == hi)
                b.map |= 1 << i;
    }
    else
    {
        b.type = BLOCK_FULL;
        for (int r = 0; r < 4; ++r)
        {
            b.rows[2 * r] = p[r * 4 + 2] | p[r * 4 + 3] << 8;
            b.rows[2 * r + 1] = p[r * 4] | p[r * 4 + 1] << 8;
        }
    }
    return b;
}

/// Blocks in runs: neighbours of the same type (and colour, for solid ones).
struct Run
{
    int typeWord = 0; ///< without the length bits
    std::vector<Block> blocks;
};

std::vector<Run> makeRuns(const std::vector<Block>& blocks)
{
    std::vector<Run> runs;
    for (const Block& b : blocks)
    {
        const int word = b.type | (b.type == BLOCK_SOLID ? b.colour << 8 : 0);
        if (runs.empty() || runs.back().typeWord != word)
            runs.push_back(Run{word, {}});
        runs.back().blocks.push_back(b);
    }
    return runs;
}

/// Calls emit(type word, first block, count) for each piece of a run that one type
/// word can give, the longest first.
template <class Emit> void splitRun(const Run& run, Emit emit)
{
    int done = 0;
    const int total = int(run.blocks.size());
    while (done < total)
    {
        int index = 63;
        while (RUN_LENGTHS[index] > total - done)
            --index;
        emit(run.typeWord | index << 2, done, RUN_LENGTHS[index]);
        done += RUN_LENGTHS[index];
    }
}

void countBlocks(const std::vector<Run>& runs, Trees& trees)
{
    for (const Run& run : runs)
        splitRun(run, [&](int word, int first, int count) {
            ++trees.type.counts[word];
            for (int i = first; i < first + count; ++i)
            {
                const Block& b = run.blocks[size_t(i)];
                if (b.type == BLOCK_MONO)
                {
                    ++trees.mclr.counts[b.colours];
                    ++trees.mmap.counts[b.map];
                }
                else if (b.type == BLOCK_FULL)
                    for (int code : b.rows)
                        ++trees.full.counts[code];
            }
        });
}

std::vector<uint8_t> codeBlocks(const std::vector<Run>& runs, const Trees& trees)
{
    BitWriter out;
    for (const Run& run : runs)
        splitRun(run, [&](int word, int first, int count) {
            trees.type.put(out, word);
            for (int i = first; i < first + count; ++i)
            {
                const Block& b = run.blocks[size_t(i)];
                if (b.type == BLOCK_MONO)
                {
                    trees.mclr.put(out, b.colours);
                    trees.mmap.put(out, b.map);
                }
                else if (b.type == BLOCK_FULL)
                    for (int code : b.rows)
                        trees.full.put(out, code);
            }
        });
    return out.bytes;
}

/// The palette chunk: runs of kept entries and new entries, padded to whole words.
std::vector<uint8_t> paletteChunk(const Palette& now, const Palette* before)
{
    std::vector<uint8_t> chunk{0};
    int i = 0;
    while (i < 256)
    {
        int kept = 0;
        while (before && i + kept < 256 && kept < 128 &&
               std::equal(&now[size_t(3 * (i + kept))], &now[size_t(3 * (i + kept) + 3)],
                          &(*before)[size_t(3 * (i + kept))]))
            ++kept;
        if (kept > 0)
        {
            chunk.push_back(uint8_t(0x80 | (kept - 1)));
            i += kept;
            continue;
        }
        for (int c = 0; c < 3; ++c)
            chunk.push_back(uint8_t(codeOf(now[size_t(3 * i + c)])));
        ++i;
    }
    while (chunk.size() % 4)
        chunk.push_back(0);
    chunk[0] = uint8_t(chunk.size() / 4);
    return chunk;
}

void put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

std::string check(const Movie& movie)
{
    if (movie.frames.empty())
        return "no frames";
    if (movie.width <= 0 || movie.height <= 0 || movie.width % 4 || movie.height % 4 ||
        movie.width > MAX_SIZE || movie.height > MAX_SIZE)
        return "the size must be a multiple of 4 up to 4096";
    if (movie.frameMicroseconds <= 0)
        return "the frame time must be positive";
    if (movie.soundRate < 0 || movie.soundRate > 0xFFFFFF ||
        (movie.soundChannels != 1 && movie.soundChannels != 2))
        return "bad sound format";
    for (const Frame& f : movie.frames)
    {
        if (f.pixels.size() != size_t(movie.width) * size_t(movie.height))
            return "a frame of the wrong size";
        if (f.sound.size() % size_t(movie.soundChannels) ||
            (!f.sound.empty() && movie.soundRate == 0))
            return "sound not of whole sample frames, or without a track";
    }
    return {};
}

} // namespace

uint8_t storedLevel(uint8_t level)
{
    return uint8_t(levelOf(codeOf(level)));
}

Palette storedPalette(const Palette& palette)
{
    Palette out;
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = storedLevel(palette[i]);
    return out;
}

std::vector<uint8_t> writeSmacker(const Movie& movie, std::string& error)
{
    error = check(movie);
    if (!error.empty())
        return {};
    const int w = movie.width, h = movie.height;

    // Blocks of every frame against the one before (the first frame codes them all).
    std::vector<std::vector<Run>> frameRuns;
    Trees trees;
    for (size_t f = 0; f < movie.frames.size(); ++f)
    {
        const uint8_t* now = movie.frames[f].pixels.data();
        const uint8_t* before = f ? movie.frames[f - 1].pixels.data() : nullptr;
        std::vector<Block> blocks;
        for (int by = 0; by < h; by += 4)
            for (int bx = 0; bx < w; bx += 4)
            {
                const size_t at = size_t(by) * size_t(w) + size_t(bx);
                blocks.push_back(chooseBlock(now + at, before ? before + at : nullptr, w, f > 0));
            }
        frameRuns.push_back(makeRuns(blocks));
        countBlocks(frameRuns.back(), trees);
    }
    for (BigTree* t : {&trees.mmap, &trees.mclr, &trees.full, &trees.type})
        t->build();
    BitWriter treeBits;
    for (BigTree* t : {&trees.mmap, &trees.mclr, &trees.full, &trees.type})
        t->writeHeader(treeBits);

    // Frames: palette chunk, sound chunk, blocks; each padded to whole words.
    std::vector<std::vector<uint8_t>> frames;
    std::vector<uint8_t> frameTypes;
    uint32_t largestSound = 0;
    for (size_t f = 0; f < movie.frames.size(); ++f)
    {
        const Frame& frame = movie.frames[f];
        std::vector<uint8_t> bytes;
        uint8_t type = 0;
        const Palette shown = storedPalette(frame.palette);
        const Palette before = f ? storedPalette(movie.frames[f - 1].palette) : Palette{};
        if (f == 0 || shown != before)
        {
            const std::vector<uint8_t> chunk =
                paletteChunk(frame.palette, f ? &movie.frames[f - 1].palette : nullptr);
            bytes.insert(bytes.end(), chunk.begin(), chunk.end());
            type |= FRAME_PALETTE;
        }
        if (!frame.sound.empty())
        {
            const uint32_t soundBytes = uint32_t(frame.sound.size() * 2);
            largestSound = std::max(largestSound, soundBytes);
            put32(bytes, soundBytes + 4);
            for (int16_t s : frame.sound)
            {
                bytes.push_back(uint8_t(s & 0xFF));
                bytes.push_back(uint8_t(uint16_t(s) >> 8));
            }
            type |= FRAME_SOUND_TRACK_0;
        }
        const std::vector<uint8_t> blocks = codeBlocks(frameRuns[f], trees);
        bytes.insert(bytes.end(), blocks.begin(), blocks.end());
        while (bytes.size() % 4)
            bytes.push_back(0);
        frames.push_back(std::move(bytes));
        frameTypes.push_back(type);
    }

    std::vector<uint8_t> out{'S', 'M', 'K', '2'};
    put32(out, uint32_t(w));
    put32(out, uint32_t(h));
    put32(out, uint32_t(movie.frames.size()));
    // Whole milliseconds as they are, finer times as negative tens of microseconds.
    const int rate = movie.frameMicroseconds % 1000 == 0 ? movie.frameMicroseconds / 1000
                                                         : -(movie.frameMicroseconds / 10);
    put32(out, uint32_t(rate));
    put32(out, 0); // no ring frame, no interlacing or doubling
    for (int track = 0; track < 7; ++track)
        put32(out, track == 0 && movie.soundRate ? largestSound : 0);
    put32(out, uint32_t(treeBits.bytes.size()));
    for (const BigTree* t : {&trees.mmap, &trees.mclr, &trees.full, &trees.type})
        put32(out, t->tableBytes());
    for (int track = 0; track < 7; ++track)
    {
        uint32_t format = 0;
        if (track == 0 && movie.soundRate)
            format = uint32_t(movie.soundRate) | SOUND_PRESENT | SOUND_16BIT |
                     (movie.soundChannels == 2 ? SOUND_STEREO : 0);
        put32(out, format);
    }
    put32(out, 0);
    for (size_t f = 0; f < frames.size(); ++f)
        put32(out, uint32_t(frames[f].size()) | (f == 0 ? FRAME_KEY : 0));
    out.insert(out.end(), frameTypes.begin(), frameTypes.end());
    out.insert(out.end(), treeBits.bytes.begin(), treeBits.bytes.end());
    for (const std::vector<uint8_t>& f : frames)
        out.insert(out.end(), f.begin(), f.end());
    return out;
}

} // namespace smk
