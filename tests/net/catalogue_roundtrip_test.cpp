/// @file Every type of the catalogue built by a sender, sent through a real TCP
/// stream on 127.0.0.1 in containers, and received whole and unchanged.
#include "catalogue_support.h"

using namespace nettest;

namespace
{

class CatalogueRoundTripTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerCatalogueRecorders();
        setPacketSenderCheck(nullptr); // one peer sends every type here
        useRealClock();
    }
    void TearDown() override { closeCatalogueRecorders(); }
};

TEST_F(CatalogueRoundTripTest, EveryTypeArrivesWholeThroughTcp)
{
    MuxletListener listener("tcp,127.0.0.1:0,s", 65536);
    ASSERT_TRUE(listener.isOpen());
    std::string text = "tcp,127.0.0.1:" + std::to_string(listener.socket.localAddress().port()) + ",cnb";
    auto* client = new MuxletStream(text.c_str(), GAME_SERVER_ID, 65536);
    ASSERT_TRUE(client->isOpen());
    client->setBuffered(1);

    // Two sizes of every variable part: empty, and a few elements; the fort images
    // of logins travel large.
    std::vector<std::vector<uint8_t>> sent;
    for (const PacketLayout* const* s = allPacketLayouts(); *s; ++s)
    {
        int type = (*s)->type;
        if (type <= MX_LAST_STREAM_TYPE && type != MX_LAG_PROBE)
            continue; // stream events, containers and keep-alives are the transport's own
        for (int count : {0, 3})
        {
            if (!(*s)->isVariable() && count == 0)
                continue;
            sent.push_back(validPacket(type, count));
        }
    }
    sent.push_back(validPacket(MxFortData::TYPE, 4000));
    for (std::vector<uint8_t>& b : sent)
    {
        std::vector<uint8_t> copy = b;
        ASSERT_EQ(client->writePacket(MxPacket::at(copy.data())), 1) << int(b[1]);
    }

    bool done = pumpUntil(
        [&] {
            updateFrameClock();
            client->flush();
            client->readPacket(1);
            listener.accept();
            readPendingStreams();
            if (MuxletStream* s = getPendingStream(-1))
                while (MxPacket* p = s->readPacket(1))
                    if (p->length() == 0)
                        break;
        },
        [&] { return received.size() >= sent.size(); }, 5000);
    ASSERT_TRUE(done) << received.size() << " of " << sent.size();
    ASSERT_EQ(received.size(), sent.size());
    for (size_t i = 0; i < sent.size(); ++i)
    {
        EXPECT_EQ(received[i].type, sent[i][1]);
        EXPECT_EQ(received[i].bytes, sent[i]) << "type " << int(sent[i][1]);
    }
    EXPECT_TRUE(terminated.empty());
    client->closeStream();
}

} // namespace
