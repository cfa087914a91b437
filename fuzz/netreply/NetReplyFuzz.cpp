// Fuzzes the streaming client's reading of server replies. The first byte
// picks the request and its options; the rest is the reply body that an
// in-process network interface hands back for any URL. Every buffer the
// client writes into has its exact size, so any write or read past it is
// caught.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/IDQNet.h"
#include "engine/streaming/mpt/Header.h"
#include "engine/streaming/net/HeaderCoder.h"
#include "engine/streaming/net/MptNetClient.h"
#include "engine/streaming/net/MptNetInterface.h"
#include "engine/streaming/net/NetProtocol.h"
#include "engine/streaming/mpt/BlockAddData.h"

namespace {

// Serves one body for every URL, in pieces as the real interface does.
class BodyNet final : public IDQNet {
 public:
  explicit BodyNet(std::string body) : m_body(std::move(body)) {}
  DQNET_HANDLE open() override { return ++m_next; }
  int32_t get_url(DQNET_HANDLE, const char* url) override {
    if (url == nullptr) return DQNET_NULL_ARGUMENT;
    m_pos = 0;
    return DQNET_OK;
  }
  int32_t read(DQNET_HANDLE, void* buffer, size_t length, size_t* count) override {
    *count = 0;
    if (buffer == nullptr) return DQNET_NULL_ARGUMENT;
    const size_t n = std::min(length, m_body.size() - m_pos);
    std::memcpy(buffer, m_body.data() + m_pos, n);
    m_pos += n;
    *count = n;
    return n < length || m_pos == m_body.size() ? DQNET_END : DQNET_OK;
  }
  void abort(DQNET_HANDLE) override {}
  void close(DQNET_HANDLE) override {}

 private:
  std::string m_body;
  size_t m_pos = 0;
  DQNET_HANDLE m_next = 0;
};

constexpr int kRoom = 4096;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t op = data[0];
  BodyNet net(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  SetMptNetInterface(&net);
  {
    CMptNetClient client;
    client.Connect("fuzz.example:81");
    client.SetFileName("map.mpt");
    client.SetBlockWithMessage(op & 0x80 ? 1 : 0);
    std::unique_ptr<char[]> out(new char[kRoom]);
    switch (op & 7) {
      case 0: {
        std::unique_ptr<char[]> buffer(new char[mptnet::kWorkBufferSize]);
        static const GUID kNull{};
        _HeaderRequestInfo info;
        info.File = "map.mpt";
        info.Guid = &kNull;
        info.NewFormat = 1;
        info.buffer = buffer.get();
        if (client.GetHeader(&info) == 0 && info.HeaderIsText) {
          std::string bytes;
          if (mptnet::HeaderCoder().Decode(info.MptHdr, &bytes) && !bytes.empty()) {
            CHeader header;
            header.InitFromBuffer(bytes.data(), int(bytes.size()));
          }
        }
        break;
      }
      case 1:
        client.GetNewBlock("map.mpt", 8, 0, 0x1FFFF, nullptr, out.get(), kRoom, 0);
        break;
      case 2: {
        // The caller's box and side data: the first 96 + 72 bytes of the room
        // hold a box with a sub-block table the reply cannot change.
        BIGBOX box{};
        box.nSideLength = 72;
        box.nLength = 72 + 16 * 50;
        box.nCount = 16;
        unsigned char* side = reinterpret_cast<unsigned char*>(out.get());
        RecordPutU32(side, BLOCKADD_SUB_OFFSETS);
        RecordPutU32(side + 4, 64);
        for (int i = 0; i < 16; ++i) RecordPutU32(side + 8 + 4 * i, uint32_t(72 + 50 * i));
        client.GetNewBlock("map.mpt", 8, 0, 0xFFFF, &box, out.get() + 72, kRoom - 72, 72);
        break;
      }
      case 3:
        client.GetBlock(8, out.get(), kRoom);
        break;
      case 4:
        client.GetSmallBlock(8, 0x8421, 1, nullptr, out.get(), kRoom);
        break;
      case 5: {
        DISKDATA record{};
        for (int i = 0; i < 16; ++i) record.SubOffset[i] = 30 * i;
        record.nDataLength = 30 * 16;
        client.GetSmallBlock(8, 0xFFFF, 0, &record, out.get(), kRoom);
        break;
      }
      case 6:
        client.GetRandomBlock(out.get(), kRoom);
        break;
      case 7: {
        std::unique_ptr<char[]> mps(new char[mptnet::kMaxOldPart + 1]);
        std::unique_ptr<char[]> header(new char[mptnet::kMaxOldPart + 1]);
        int mpsLength = 0;
        unsigned long headerLength = 0;
        int inMemory = 0;
        client.GetHeader("map.mpt", op & 0x40 ? mps.get() : nullptr, &mpsLength, header.get(), &headerLength,
                         &inMemory, nullptr);
        break;
      }
    }
  }
  SetMptNetInterface(nullptr);
  CMptNetClient::m_DBUserID = 0;
  return 0;
}
