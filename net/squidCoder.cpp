/// @file The compressed squid update coder.
#include "net/squidCoder.h"

#include "core/trace.h"
#include "world/RiftType.h"

#include <bit>
#include <cmath>

namespace
{

/// The fields in their order; bit i of the mask is field i.
enum Field : int
{
    // These numbers are the wire format: a field inserted in the middle shifts the mask bit of
    // each one after it. Data bytes follow in the same order, so coder and decoder must handle the
    // fields alike.
    F_XY_BYTES = 0,
    F_XY_FLOATS,
    F_Q_BYTE,
    F_Q_WORD,
    F_TYPE,
    F_LIST_FLAGS,
    // This field and F_SAME_OWNER are carried by their mask bit alone and add no data byte.
    F_JUST_CREATED,
    F_SAME_OWNER,
    F_OWNER,
    F_HP_BYTE,
    F_HP_WORD,
    F_DEPTH,
    F_FRAME,
    F_STATE_FLAGS,
    NUM_USED_FIELDS,
};
// Bits 14 and 15, just above the 14 used fields (0 to 13). A new field must take its bit out of
// this constant, or the decoder refuses its packets.
constexpr uint16_t kUnusedFields = 0xC000;
/// The pairs of fields of which at most one is set.
constexpr int kPairs[][2] = {{F_XY_BYTES, F_XY_FLOATS}, {F_Q_BYTE, F_Q_WORD}, {F_SAME_OWNER, F_OWNER},
                             {F_HP_BYTE, F_HP_WORD}};

// Kept as int so that the "none" value, -99, can never equal an owner byte (0 to 255). Coding and
// decoding have separate memories because each follows its own stream of packets.
int encoderPreviousOwner = CRAZY_PLAYER_ID;
int decoderPreviousOwner = CRAZY_PLAYER_ID;
bool inBatch = false;
int packetsCoded = 0;
long bytesCoded = 0;

// 12.0 passes; 12.5, -1 and 256 do not. NaN fails the comparisons too and so travels as a float.
bool isWholeByte(float v)
{
    return v >= 0.0f && v <= 255.0f && std::floor(v) == v;
}

bool typeKnown(int typeNum)
{
    // The null test lets callers dereference getType straight after this check.
    return typeNum > 0 && typeNum < numTypes && getType(typeNum) != nullptr;
}

// Coder and decoder both take the default from here, so left-out hit points come back right only
// if both ends hold the same type table.
int defaultHitPoints(const RiftType& t)
{
    return (t.typeFlags & TYPE_FLAG_HAS_HIT_POINTS) ? t.getMaxHitPoints() : 0;
}

// Collects data bytes and mask bits side by side. It does no bounds check: the caller's buffer
// must hold the longest data, 18 bytes (8 position, 2 q, 2 hit points and six single bytes).
class Writer
{
public:
    explicit Writer(uint8_t* data) : data_(data) {}
    void set(int field) { mask |= static_cast<uint16_t>(1u << field); }
    void byte(int v) { data_[n++] = static_cast<uint8_t>(v); }
    // Low byte first: 300 (0x012C) is written as 0x2C, 0x01.
    void word(int v)
    {
        byte(v & 0xFF);
        byte((v >> 8) & 0xFF);
    }
    void real(float v)
    {
        const uint32_t u = std::bit_cast<uint32_t>(v);
        for (int i = 0; i < 4; ++i)
            byte(static_cast<int>((u >> (8 * i)) & 0xFF));
    }

    uint16_t mask = 0;
    int n = 0;

private:
    uint8_t* data_;
};

// Takes fields from the front of the data. Each byte is checked against the length before it is
// read, so a short packet gives false, not a read past the end.
class Reader
{
public:
    Reader(const uint8_t* data, int length, uint16_t mask) : data_(data), length_(length), mask_(mask) {}
    bool has(int field) const { return (mask_ >> field) & 1; }
    bool byte(int& v)
    {
        if (!data_ || n_ + 1 > length_)
            return fail();
        v = data_[n_++];
        return true;
    }
    bool word(int& v)
    {
        int lo = 0, hi = 0;
        if (!byte(lo) || !byte(hi))
            return false;
        // The cast restores the sign: bytes 0xFE, 0xFF make 65534, which becomes -2.
        v = static_cast<int16_t>(lo | hi << 8);
        return true;
    }
    bool real(float& v)
    {
        uint32_t u = 0;
        for (int i = 0; i < 4; ++i)
        {
            int b = 0;
            if (!byte(b))
                return false;
            u |= static_cast<uint32_t>(b) << (8 * i);
        }
        v = std::bit_cast<float>(u);
        return true;
    }
    bool consumedAll() const { return n_ == length_; }

private:
    bool fail() { return false; }
    const uint8_t* data_;
    int length_;
    uint16_t mask_;
    int n_ = 0;
};

bool refuse(const char* why, int sid)
{
    trace(9, "compressed update of %d refused: %s\n", sid, why);
    return false;
}

} // namespace

SquidUpdate SquidUpdate::from(const MxSquidUpdate& u)
{
    SquidUpdate s;
    s.sid = u.sid();
    s.x = u.x();
    s.y = u.y();
    s.q = u.q();
    s.typeNum = u.typeNum();
    s.listFlags = u.listFlags();
    s.owner = u.owner();
    s.hitPoints = u.hitPoints();
    s.depth = u.depth();
    s.frame = u.frame();
    s.stateFlags = u.stateFlags();
    return s;
}

void SquidUpdate::writeTo(MxSquidUpdate& u) const
{
    u.sid(sid);
    u.x(x);
    u.y(y);
    u.q(q);
    u.typeNum(typeNum);
    u.listFlags(listFlags);
    u.owner(owner);
    u.hitPoints(hitPoints);
    u.depth(depth);
    u.frame(frame);
    u.stateFlags(stateFlags);
}

void beginCompressionBatch(bool on)
{
    encoderPreviousOwner = CRAZY_PLAYER_ID;
    inBatch = on;
}

void resetCompressionDecoder()
{
    decoderPreviousOwner = CRAZY_PLAYER_ID;
}

int compressSquidUpdate(uint8_t* out, const SquidUpdate& u)
{
    // Refused before anything is touched: out and the remembered owner stay as they were.
    if (!typeKnown(u.typeNum))
        return 0;
    const RiftType& t = *getType(u.typeNum);
    uint8_t data[MAX_COMPRESSED_UPDATE];
    Writer w(data);
    // Both coordinates must fit for the 2-byte form; x = 12 with y = 12.5 sends both as floats, 8
    // bytes.
    if (isWholeByte(u.x) && isWholeByte(u.y))
    {
        w.set(F_XY_BYTES);
        w.byte(static_cast<int>(u.x));
        w.byte(static_cast<int>(u.y));
    }
    else
    {
        w.set(F_XY_FLOATS);
        w.real(u.x);
        w.real(u.y);
    }
    // Zero is left out, since the decoder starts from 0. 200 takes one byte; 300 and -5 take a
    // word.
    if (u.q != 0 && u.q >= 0 && u.q <= 255)
    {
        w.set(F_Q_BYTE);
        w.byte(u.q);
    }
    else if (u.q != 0)
    {
        w.set(F_Q_WORD);
        w.word(u.q);
    }
    // The decoder starts from bridgeType, so a bridge needs no type byte.
    if (u.typeNum != bridgeType)
    {
        w.set(F_TYPE);
        w.byte(u.typeNum);
    }
    // Bit 0x10 travels as F_JUST_CREATED instead, so an update with only that flag set spends no
    // data byte on its list flags.
    const uint8_t listFlags = u.listFlags & static_cast<uint8_t>(~0x10);
    if (listFlags)
    {
        w.set(F_LIST_FLAGS);
        w.byte(listFlags);
    }
    if (u.listFlags & 0x10)
        w.set(F_JUST_CREATED);
    // Within a batch, owners 3, 3, 5 are sent as byte 3, the bit alone, byte 5. Outside a batch
    // the owner is always written.
    if (inBatch && u.owner == encoderPreviousOwner)
    {
        w.set(F_SAME_OWNER);
    }
    else
    {
        w.set(F_OWNER);
        w.byte(u.owner);
        encoderPreviousOwner = u.owner;
    }
    if ((t.typeFlags & TYPE_FLAG_HAS_HIT_POINTS) && u.hitPoints != defaultHitPoints(t))
    {
        if (u.hitPoints >= 0 && u.hitPoints <= 255)
        {
            w.set(F_HP_BYTE);
            w.byte(u.hitPoints);
        }
        else
        {
            w.set(F_HP_WORD);
            w.word(u.hitPoints);
        }
    }
    if (u.depth != t.depth)
    {
        w.set(F_DEPTH);
        // A negative depth survives the byte: -3 is sent as 253 and the decoder's int8_t cast
        // makes it -3 again.
        w.byte(static_cast<uint8_t>(u.depth));
    }
    if (u.frame != 0)
    {
        w.set(F_FRAME);
        w.byte(u.frame);
    }
    // Sent even when zero, unlike the other optional values.
    w.set(F_STATE_FLAGS);
    w.byte(u.stateFlags);

    MxCompressedUpdate c(out, MAX_COMPRESSED_UPDATE);
    c.sid(u.sid);
    c.fieldMask(w.mask);
    c.dataPut(data, w.n);
    ++packetsCoded;
    bytesCoded += c.length();
    // True once in 256 packets, first at the 254th. The figure is the coded size as a percentage
    // of what full updates would have taken.
    if ((packetsCoded & 0xFF) == 254)
        trace(4, "compressedUpdateSquid %d%%\n",
              static_cast<int>(bytesCoded * 100 / (static_cast<long>(packetsCoded) * MxSquidUpdate::FIXED_SIZE)));
    return c.length();
}

// Decodes into a local update and copies it at the end, so a refusal leaves both out and the
// remembered owner unchanged.
bool decompressSquidUpdate(const MxCompressedUpdate& packet, SquidUpdate& out)
{
    const uint16_t mask = packet.fieldMask();
    const int sid = packet.sid();
    if (mask & kUnusedFields)
        return refuse("unused fields set", sid);
    for (const auto& pair : kPairs)
        if ((mask >> pair[0] & 1) && (mask >> pair[1] & 1))
            return refuse("both fields of a pair set", sid);
    const int length = packet.dataCount();
    // A negative count becomes 0, so the first field that needs data is refused.
    Reader r(packet.dataData(), length < 0 ? 0 : length, mask);

    SquidUpdate u;
    u.sid = static_cast<uint16_t>(sid);
    u.typeNum = bridgeType;
    int v = 0;
    if (r.has(F_XY_BYTES))
    {
        int x = 0, y = 0;
        if (!r.byte(x) || !r.byte(y))
            return refuse("past its data", sid);
        u.x = static_cast<float>(x);
        u.y = static_cast<float>(y);
    }
    if (r.has(F_XY_FLOATS) && (!r.real(u.x) || !r.real(u.y)))
        return refuse("past its data", sid);
    // The pair check above ensures that at most one of the two is set, so one read is enough.
    if (r.has(F_Q_BYTE) || r.has(F_Q_WORD))
    {
        if (!(r.has(F_Q_BYTE) ? r.byte(v) : r.word(v)))
            return refuse("past its data", sid);
        u.q = static_cast<int16_t>(v);
    }
    if (r.has(F_TYPE))
    {
        if (!r.byte(v))
            return refuse("past its data", sid);
        u.typeNum = static_cast<uint8_t>(v);
    }
    if (!typeKnown(u.typeNum))
        return refuse("type outside the table", sid);
    // These defaults depend on the type, so they must come after the type byte and before the hit
    // point and depth fields that may replace them.
    const RiftType& t = *getType(u.typeNum);
    u.hitPoints = static_cast<int16_t>(defaultHitPoints(t));
    u.depth = static_cast<int8_t>(t.depth);
    if (r.has(F_LIST_FLAGS))
    {
        if (!r.byte(v))
            return refuse("past its data", sid);
        u.listFlags = static_cast<uint8_t>(v);
    }
    if (r.has(F_JUST_CREATED))
        u.listFlags |= 0x10;
    if (r.has(F_SAME_OWNER))
    {
        if (decoderPreviousOwner == CRAZY_PLAYER_ID)
            return refuse("owner left out with none before", sid);
        u.owner = static_cast<uint8_t>(decoderPreviousOwner);
    }
    else if (r.has(F_OWNER))
    {
        if (!r.byte(v))
            return refuse("past its data", sid);
        u.owner = static_cast<uint8_t>(v);
    }
    else if (decoderPreviousOwner != CRAZY_PLAYER_ID)
    {
        // With neither owner bit set, the last named owner is used if there is one; otherwise the
        // owner stays 0.
        u.owner = static_cast<uint8_t>(decoderPreviousOwner);
    }
    if (r.has(F_HP_BYTE) || r.has(F_HP_WORD))
    {
        if (!(r.has(F_HP_BYTE) ? r.byte(v) : r.word(v)))
            return refuse("past its data", sid);
        u.hitPoints = static_cast<int16_t>(v);
    }
    if (r.has(F_DEPTH))
    {
        if (!r.byte(v))
            return refuse("past its data", sid);
        u.depth = static_cast<int8_t>(v);
    }
    if (r.has(F_FRAME))
    {
        if (!r.byte(v))
            return refuse("past its data", sid);
        u.frame = static_cast<uint8_t>(v);
    }
    if (r.has(F_STATE_FLAGS))
    {
        if (!r.byte(v))
            return refuse("past its data", sid);
        u.stateFlags = static_cast<uint8_t>(v);
    }
    // Leftover bytes show that mask and data disagree, so the values already read cannot be relied
    // on either.
    if (!r.consumedAll())
        return refuse("data left over", sid);
    // Remembered only once the whole packet is accepted, so a refused one cannot change the owner
    // given to later updates.
    if (r.has(F_OWNER))
        decoderPreviousOwner = u.owner;
    out = u;
    return true;
}
