/// @file Packet capture records through the file layer.
#include "net/muxletCapture.h"

#include "core/BaseFile.h"
#include "core/clock.h"
#include "core/trace.h"

#include <bit>
#include <memory>
#include <vector>

namespace
{

// Keeps at most one capture file open and appends a binary record to it for each packet handed in.
// Opening and closing set captureFile and packetCaptureOn together, so the header's inline flag
// test can stand in for a look at the file pointer.
std::unique_ptr<BaseFile> captureFile;

// Emits the lowest byte first whatever the machine's byte order: 0x0102 in 2 bytes becomes 02 01.
void putLe(std::vector<uint8_t>& out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

} // namespace

bool packetCaptureOn = false;

int openPacketCapture(const char* fileName)
{
    closePacketCapture();
    auto file = std::make_unique<BaseFile>();
    try
    {
        file->open(fileName, BF_WRITE, true);
    }
    catch (const EX_UNABLE_TO_OPEN_FILE&)
    {
        trace(19, "Unable to open packet capture file %s\n", fileName ? fileName : "");
        return 0;
    }
    // Stored only once the open has succeeded; after a failure capture stays off, the earlier file
    // being closed already.
    captureFile = std::move(file);
    packetCaptureOn = true;
    return 1;
}

void closePacketCapture()
{
    if (captureFile)
        captureFile->close();
    captureFile.reset();
    packetCaptureOn = false;
}

void writeCaptureRecord(int direction, const SocketAddress& peer, int transceiverId, const MxPacket* packet)
{
    if (!captureFile || !packet)
        return;
    int length = packet->length();
    std::vector<uint8_t> record;
    // The fixed part is 1 + 8 + 4 + 4 + 4 = 21 bytes, so one allocation holds the whole record.
    record.reserve(static_cast<size_t>(CAPTURE_RECORD_HEADER + length));
    record.push_back(static_cast<uint8_t>(direction));
    putLe(record, std::bit_cast<uint64_t>(frameNow), 8);
    putLe(record, static_cast<uint32_t>(frameCount), 4);
    record.insert(record.end(), peer.data + 2, peer.data + 6); // IPv4 bytes as they are kept
    putLe(record, static_cast<uint32_t>(transceiverId), 4);
    record.insert(record.end(), packet->bytes(), packet->bytes() + length);
    captureFile->write(record.data(), static_cast<int64_t>(record.size()));
    captureFile->seek(0, 1); // a seek hands the buffered record to the system
}
