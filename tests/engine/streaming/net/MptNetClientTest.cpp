// The streaming protocol client against the in-process fake network: request
// texts and URLs, the reply framing, lying replies, block messages, the old
// header request and aborts from another thread.
#include "engine/streaming/net/MptNetClient.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/streaming/mpt/Header.h"
#include "engine/streaming/net/HeaderCoder.h"
#include "engine/streaming/net/MptNetInterface.h"
#include "engine/streaming/net/NetProtocol.h"
#include "engine/streaming/mpt/BlockAddData.h"
#include "tests/support/TempHome.h"
#include "tests/support/fakenet/FakeNet.h"
#include "wximpl/xml/XMLTree.h"

namespace mpt_net_client_test {
namespace {

// Each well-formed reply body in these tests opens with these six bytes, and the fields of the
// reply follow directly after them. The explicit length keeps the terminator out of the string.
const std::string kPreamble("PREAMB", 6);

// Two bytes, low byte first, for the length that stands before a block message. A length of 29
// becomes 1D 00.
std::string Le16(uint32_t v) { return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)}; }
std::string Le32(uint32_t v) {
  unsigned char b[4];
  RecordPutU32(b, v);
  return std::string(reinterpret_cast<char*>(b), 4);
}

// The buffer has one byte more than the size the tree reports. The result is cut to the length
// WriteToBuffer gives back, so the spare byte never reaches a reply.
std::string TreeText(CXMLTree& tree) {
  std::vector<char> text(size_t(tree.GetTextSize(0)) + 1);
  int length = 0;
  tree.WriteToBuffer(text.data(), &length, 0);
  return std::string(text.data(), size_t(length));
}

// A header reply body: the preamble, the length and the scrambled text of
// the reply tree that fill() builds.
std::string HeaderReply(const std::function<void(CXMLNode*)>& fill) {
  CXMLTree tree;
  fill(tree.m_pRoot);
  // TreeText runs twice here, once for the pointer and once for the length, so it has to give the
  // same text both times. Both temporaries live until the end of the statement, which keeps the
  // pointer valid while Encode reads it.
  const std::string scrambled = mptnet::HeaderCoder().Encode(TreeText(tree).data(), int(TreeText(tree).size()));
  return kPreamble + Le32(uint32_t(scrambled.size())) + scrambled;
}

// The 96 bytes of a BIGBOX as they stand on the wire, written with the same function the engine
// provides, so that a test can damage single fields of the struct before the conversion.
std::string BoxWire(const BIGBOX& box) {
  unsigned char wire[96];
  WriteBigBox(box, wire);
  return std::string(reinterpret_cast<char*>(wire), 96);
}

// Side data with the sub-block table only, for sub-blocks of these sizes.
std::string OffsetSide(const std::vector<int>& sizes, BIGBOX* box) {
  // 72 is a tag of 4 bytes, a length of 4 bytes and a table of 16 offsets of 4 bytes each: 4 + 4 +
  // 64.
  const int sideLength = 72;
  std::string side = Le32(BLOCKADD_SUB_OFFSETS) + Le32(64);
  // Offsets count from the start of the side data, not from the first data byte, so the first
  // entry is 72. Sizes 10, 11, 12 give the offsets 72, 82, 93, and a sub-block's size is the
  // distance to the next offset.
  int offset = sideLength;
  for (int i = 0; i < 16; ++i) {
    side += Le32(uint32_t(offset));
    offset += sizes[size_t(i)];
  }
  *box = BIGBOX{};
  box->nSideLength = sideLength;
  // The length covers side data and sub-blocks together. It also closes the last sub-block, which
  // has no following table entry: 16 sub-blocks of 20 bytes give 72 + 320 = 392.
  box->nLength = offset;
  box->nCount = 16;
  return side;
}

// A DISKDATA wire record with these sub-block sizes.
std::string DiskRecord(const std::vector<int>& sizes) {
  // The record is 180 bytes with the 16 offsets from byte 112 and the data length at byte 176; the
  // rest stays zero. Unlike in OffsetSide the offsets start at 0, because no side data precede the
  // data. Sixteen sizes of 3 give 0, 3, up to 45 and a length of 48.
  std::string record(180, '\0');
  int offset = 0;
  for (int i = 0; i < 16; ++i) {
    RecordPutU32(reinterpret_cast<unsigned char*>(&record[size_t(112 + 4 * i)]), uint32_t(offset));
    offset += sizes[size_t(i)];
  }
  RecordPutU32(reinterpret_cast<unsigned char*>(&record[176]), uint32_t(offset));
  return record;
}

// The bytes count up from seed, so sub-blocks made with different seeds differ, and a piece taken
// from the wrong offset shows up in a comparison.
std::string Bytes(int n, char seed) {
  std::string s(size_t(n), '\0');
  for (int i = 0; i < n; ++i) s[size_t(i)] = char(seed + i);
  return s;
}

// Each test gets a client that is already connected and named, with the fake network installed
// behind it. A test that provokes a failure calls Connect(nullptr) before it goes on, because the
// error state stays set until then and the server is kept.
class MptNetClientTest : public ::testing::Test {
 protected:
  MptNetClientTest() {
    SetMptNetInterface(&net);
    // The user id is static and shared by every client in the process. Without the reset, an id
    // assigned in one test would add a uid field to the URLs another test expects.
    CMptNetClient::m_DBUserID = 0;
    client.Connect("example.test:8080");
    client.SetFileName("maps/world.mpt");
  }
  ~MptNetClientTest() override {
    // The interface pointer refers to the member net, so it is cleared here, before the members
    // are destroyed, and no later test can reach a dead object through it.
    SetMptNetInterface(nullptr);
    CMptNetClient::m_DBUserID = 0;
  }

  // Serves every URL that starts with the request's prefix with body.
  void ServePrefix(const std::string& prefix, std::string body) {
    // The lambda holds its own copies of prefix and body, because it is called after ServePrefix
    // has returned. Matching by prefix suits requests whose full URL the test can't write down in
    // advance, such as the scrambled header request.
    net.SetFallback([prefix, body](const std::string& url) -> std::optional<orvtest::FakeReply> {
      if (url.rfind(prefix, 0) != 0) return std::nullopt;
      orvtest::FakeReply reply;
      reply.body = body;
      return reply;
    });
  }

  std::string LastUrl() const {
    const auto urls = net.Requests();
    return urls.empty() ? std::string() : urls.back();
  }

  // The client keeps an old-format header in "tmp.hdr" of the temporary
  // folder while it reads it; the tests check that it is gone afterwards.
  orvtest::PrivateTempFolder temp;
  orvtest::FakeNet net;
  CMptNetClient client;
};

// A dollar sign after the host selects https, and an at sign ends the part that is used. The
// default port of the scheme is left out of the URL, 80 for http and 443 for https, while other
// ports are written.
TEST_F(MptNetClientTest, ServerTextsGiveUrlsWithSchemeAndPort) {
  struct Case {
    const char* server;
    const char* url;
    int secure;
  } cases[] = {
      {"example.test", "http://example.test/99?proxy=1", 0},
      {"example.test:8080", "http://example.test:8080/99?proxy=1", 0},
      {"example.test:80", "http://example.test/99?proxy=1", 0},
      {"example.test$", "https://example.test/99?proxy=1", 1},
      {"example.test$:8443", "https://example.test:8443/99?proxy=1", 1},
      {"example.test$:443", "https://example.test/99?proxy=1", 1},
      {"example.test:8080@ignored:1", "http://example.test:8080/99?proxy=1", 0},
  };
  for (const Case& c : cases) {
    CMptNetClient one;
    one.Connect(c.server);
    EXPECT_EQ(c.url, one.MakeUrl("99")) << c.server;
    EXPECT_EQ(c.secure, one.IsSecure()) << c.server;
    EXPECT_EQ("example.test", one.GetHost()) << c.server;
  }
  // A null server keeps the host and clears the error state.
  CMptNetClient kept;
  kept.Connect("keep.test$:9000");
  // Host, port and the secure flag all survive the null server, as the URL below shows.
  kept.Connect(nullptr);
  EXPECT_EQ("https://keep.test:9000/x?proxy=1", kept.MakeUrl("x"));
  EXPECT_EQ(MPTNET_CONNECTED, kept.GetState());
}

TEST_F(MptNetClientTest, BlockRequestsCarryUserIdOnlyWhenAssigned) {
  client.SetMapGuid("guid-text");
  BIGBOX box{};
  char out[16];
  // The reply ends after the preamble, so no block can be read from it. Only the request text
  // matters here, and the results of both GetNewBlock calls are left unchecked.
  ServePrefix("http://example.test:8080/92", kPreamble);
  client.GetNewBlock("maps/world.mpt", 0x1F00, 0x200, 0x10003, &box, out, sizeof(out), 0);
  EXPECT_EQ("http://example.test:8080/92?maps/world.mpt?1F00?200?10003?ver=873?mg=guid-text?proxy=1", LastUrl());
  EXPECT_FALSE(client.IsUserIdSent());

  CMptNetClient::m_DBUserID = 0x1a2b;
  // Clears the error left by the first call. The id was set directly on the static member, and the
  // next request picks it up as lower-case hex between the mask and the version.
  client.Connect(nullptr);
  client.GetNewBlock("maps/world.mpt", 0x1F00, 0x200, 0x10003, &box, out, sizeof(out), 0);
  EXPECT_EQ("http://example.test:8080/92?maps/world.mpt?1F00?200?10003?uid=1a2b?ver=873?mg=guid-text?proxy=1",
            LastUrl());
  EXPECT_TRUE(client.IsUserIdSent());
}

// Question marks separate the fields of a request, so one inside a map name has to become %3F or
// the name would end early. The space and the number sign are escaped too, while the slash stays
// as it is.
TEST_F(MptNetClientTest, MapNamesWithUrlUnsafeCharactersAreEscaped) {
  ServePrefix("http://example.test:8080/84", kPreamble);
  client.SetMapName("my maps/a?b#c.mpt");
  char out[200];
  client.GetBlock(0x10, out, sizeof(out));
  EXPECT_EQ("http://example.test:8080/84?my%20maps/a%3Fb%23c.mpt?10?ver=873?mg=?proxy=1", LastUrl());
}

TEST_F(MptNetClientTest, HeaderReplyFillsTheDescriptorAndTheConnection) {
  const std::string mps = "db=\"real/name.mpt\" more";
  const std::string header = "<MPTHeader><Header><MaxDepth>4</MaxDepth></Header></MPTHeader>";
  const mptnet::HeaderCoder coder;
  ServePrefix("http://example.test:8080/95?", HeaderReply([&](CXMLNode* root) {
                root->SetKey("HeaderRes\\ErrorCode", 0);
                root->SetKey("HeaderRes\\ErrorMessage", "fine");
                // Mps and MptHdr are scrambled on their own, and then the whole tree text is
                // scrambled again by HeaderReply. A reader therefore has to decode twice to get at
                // either text.
                root->SetKey("HeaderRes\\Mps", coder.Encode(mps.data(), int(mps.size())).c_str());
                root->SetKey("HeaderRes\\MptHdr", coder.Encode(header.data(), int(header.size())).c_str());
                root->SetKey("HeaderRes\\UserID", 0x4321);
                root->SetKey("HeaderRes\\UserIP", 0x0100007F);
                root->SetKey("HeaderRes\\NumThreads", 6);
                root->SetKey("HeaderRes\\BlockWithMessage", 1);
                root->SetKey("HeaderRes\\MapGuid", std::string(80, 'g').c_str());
              }));
  std::vector<char> buffer(mptnet::kWorkBufferSize);
  static const GUID kNull{};
  _HeaderRequestInfo info;
  info.File = "maps/world.mpt";
  info.Guid = &kNull;
  info.NewFormat = 1;
  info.buffer = buffer.data();
  ASSERT_EQ(0, client.GetHeader(&info));

  EXPECT_EQ(0, info.ErrorCode);
  EXPECT_EQ(1, info.HasErrorCode);
  EXPECT_STREQ("fine", info.ErrorMessage);
  ASSERT_EQ(int(mps.size()), info.MpsLength);
  EXPECT_EQ(mps, std::string(info.Mps, size_t(info.MpsLength)));
  EXPECT_EQ(1, info.HeaderIsText);
  std::string decoded;
  // The client has removed only the outer scrambling from MptHdr, so the caller still decodes it,
  // as here. Mps is different: it is already plain text when GetHeader returns.
  ASSERT_TRUE(coder.Decode(info.MptHdr, &decoded));
  EXPECT_EQ(header, decoded);
  EXPECT_EQ(6, info.NumThreads);
  EXPECT_EQ(0x0100007F, info.UserIP);
  EXPECT_EQ(0x4321u, CMptNetClient::m_DBUserID.load());
  EXPECT_EQ(1, client.GetBlockWithMessage());
  // The reply carried 80 characters; the client keeps the first 63.
  EXPECT_EQ(std::string(63, 'g'), client.GetMapGuid());
  EXPECT_EQ(MPTNET_HEADER_RECEIVED, client.GetState());

  // The request: the command and the scrambled request tree.
  const std::string url = LastUrl();
  const std::string prefix = "http://example.test:8080/95?";
  ASSERT_EQ(0u, url.rfind(prefix, 0));
  // Cutting off the command in front and the proxy field at the end leaves just the scrambled
  // request, which the same coder can turn back into a tree.
  const std::string scrambled = url.substr(prefix.size(), url.size() - prefix.size() - std::strlen("?proxy=1"));
  std::string request;
  ASSERT_TRUE(coder.Decode(scrambled.c_str(), &request));
  CXMLTree tree;
  ASSERT_TRUE(tree.ReadFromBuffer(request.data(), int(request.size())));
  char* file = nullptr;
  int version = 0;
  int newFormat = 0;
  ASSERT_TRUE(tree.m_pRoot->GetKey("HeaderReq\\File", &file));
  EXPECT_STREQ("maps/world.mpt", file);
  ASSERT_TRUE(tree.m_pRoot->GetKey("HeaderReq\\Version", &version));
  EXPECT_EQ(873, version);
  ASSERT_TRUE(tree.m_pRoot->GetKey("HeaderReq\\NewFormat", &newFormat));
  EXPECT_EQ(1, newFormat);
  // Rand and Guid are checked for presence only; their values are not compared.
  EXPECT_NE(nullptr, tree.m_pRoot->GetNode("HeaderReq\\Rand"));
  EXPECT_NE(nullptr, tree.m_pRoot->GetNode("HeaderReq\\Guid"));
}

TEST_F(MptNetClientTest, BadHeaderRepliesFail) {
  const mptnet::HeaderCoder coder;
  const std::string noCode = HeaderReply([](CXMLNode* root) { root->SetKey("HeaderRes\\NumThreads", 4); });
  // The length 12 agrees with the 12 bytes that follow, so framing is in order and the case fails
  // on decoding alone.
  const std::string notText = kPreamble + Le32(12) + "ABCDEFGH!!!!";
  // The outer text decodes and the error code is 0, so the only fault in this reply is the inner
  // Mps value.
  const std::string badMps = HeaderReply([](CXMLNode* root) {
    root->SetKey("HeaderRes\\ErrorCode", 0);
    root->SetKey("HeaderRes\\Mps", "zz");
  });
  struct Case {
    const char* what;
    std::string body;
  } cases[] = {
      {"length above the limit", kPreamble + Le32(409601) + std::string(64, 'A')},
      {"negative length", kPreamble + Le32(0xFFFFFFFFu)},
      {"no error code", noCode},
      {"not scrambled text", notText},
      {"body shorter than its length", kPreamble + Le32(100) + "0000"},
      {"Mps not decodable", badMps},
      {"no preamble", std::string("PRE")},
  };
  for (const Case& c : cases) {
    ServePrefix("http://example.test:8080/95?", c.body);
    // Each case leaves the client in its error state. Without this call the next case would fail
    // for that reason and not for its own body.
    client.Connect(nullptr);
    std::vector<char> buffer(mptnet::kWorkBufferSize);
    _HeaderRequestInfo info;
    info.File = "f";
    info.buffer = buffer.data();
    EXPECT_EQ(-1, client.GetHeader(&info)) << c.what;
    EXPECT_EQ(-1, client.GetError()) << c.what;
    EXPECT_EQ(MPTNET_CLOSED, client.GetState()) << c.what;
    // A failed request must also give back its network handle, otherwise handles would pile up
    // over repeated failures.
    EXPECT_EQ(0, net.OpenHandles()) << c.what;
  }
}

// The return value tells only whether the exchange worked. A refusal by the server comes back as 0
// with the code in ErrorCode, so a caller has to look at both before it uses the header.
TEST_F(MptNetClientTest, ServerErrorCodeIsNotAFailureOfTheRequest) {
  ServePrefix("http://example.test:8080/95?", HeaderReply([](CXMLNode* root) {
                root->SetKey("HeaderRes\\ErrorCode", 50002);
                root->SetKey("HeaderRes\\ErrorMessage", "later version");
              }));
  std::vector<char> buffer(mptnet::kWorkBufferSize);
  _HeaderRequestInfo info;
  info.File = "f";
  info.buffer = buffer.data();
  ASSERT_EQ(0, client.GetHeader(&info));
  EXPECT_EQ(50002, info.ErrorCode);
  EXPECT_EQ(0, info.HeaderIsText);
}

TEST_F(MptNetClientTest, BlockMessagesStopTheBlock) {
  // With this flag the client expects a two-byte length and a message text before the record.
  // Without it, those bytes would be taken for the start of the record.
  client.SetBlockWithMessage(1);
  const std::string text60001 = "<xml><code>60001</code></xml>";
  const std::string text60002 = "<xml><code>60002</code></xml>";
  const std::string other = "<xml><code>123</code></xml>";
  const std::vector<int> sizes(16, 3);
  const std::string record = DiskRecord(sizes);
  struct Case {
    std::string message;
    int result;
  } cases[] = {
      {Le16(uint32_t(text60001.size())) + text60001, 42},
      {Le16(uint32_t(text60002.size())) + text60002, 45},
      {Le16(uint32_t(other.size())) + other, 0},
      {Le16(0), 0},
  };
  for (const Case& c : cases) {
    client.Connect(nullptr);
    net.Serve("http://example.test:8080/84?maps/world.mpt?40?ver=873?mg=?proxy=1",
              kPreamble + c.message + record + std::string(48, 'd'));
    std::vector<char> out(1000, 0);
    // Code 60001 gives 42 and code 60002 gives 45. An unknown code or an empty message gives 0,
    // and the record and its 48 data bytes (16 sub-blocks of 3) are then read as usual.
    EXPECT_EQ(c.result, client.GetBlock(0x40, out.data(), int(out.size())));
    if (c.result == 0) {
      EXPECT_EQ(record, std::string(out.data(), 180));
      EXPECT_EQ(std::string(48, 'd'), std::string(out.data() + 180, 48));
    } else {
      // The record was not read.
      EXPECT_EQ(std::string(180, '\0'), std::string(out.data(), 180));
    }
  }
}

TEST_F(MptNetClientTest, NewBlockReadsBoxSideDataAndSelectedSubBlocks) {
  std::vector<int> sizes;
  for (int i = 0; i < 16; ++i) sizes.push_back(10 + i);
  BIGBOX box;
  const std::string side = OffsetSide(sizes, &box);
  std::string subs;
  for (int i = 0; i < 16; ++i) subs += Bytes(sizes[size_t(i)], char('a' + i));
  // Sub-block i begins after the sizes of those before it. Sub-block 2 starts at 10 + 11 = 21 and
  // is 12 bytes long.
  const auto sub = [&](int i) {
    int at = 0;
    for (int k = 0; k < i; ++k) at += sizes[size_t(k)];
    return subs.substr(size_t(at), size_t(sizes[size_t(i)]));
  };
  client.SetMapGuid("g");

  // With the box: BIGBOX, side data, then sub-blocks 1 and 15.
  net.Serve("http://example.test:8080/92?maps/world.mpt?80?ffffffff?18002?ver=873?mg=g?proxy=1",
            kPreamble + BoxWire(box) + side + sub(1) + sub(15));
  std::vector<char> out(500, 0);
  // In the mask 0x18002, bit 16 asks for the box and side data, and bits 1 and 15 name the
  // sub-blocks. The chosen pieces lie in out without gaps: 96 + 72 + 11 + 25 = 204 bytes.
  ASSERT_EQ(0, client.GetNewBlock("maps/world.mpt", 0x80, 0xFFFFFFFFul, 0x18002, nullptr, out.data(),
                                  int(out.size()), 0));
  EXPECT_EQ(BoxWire(box) + side + sub(1) + sub(15), std::string(out.data(), 96 + 72 + 11 + 25));

  // Without it: the caller's box, its side data just before out.
  net.Serve("http://example.test:8080/92?maps/world.mpt?80?0?5?ver=873?mg=g?proxy=1", kPreamble + sub(0) + sub(2));
  std::vector<char> buffer(500, 0);
  std::memcpy(buffer.data(), side.data(), side.size());
  // Mask 0x5 lacks bit 16, so the reply holds sub-blocks 0 and 2 only and the client needs the
  // table in front of out for their sizes: 82 - 72 = 10 and 105 - 93 = 12. The last argument says
  // how many bytes lie before out.
  ASSERT_EQ(0, client.GetNewBlock("maps/world.mpt", 0x80, 0, 0x5, &box, buffer.data() + 72, 400, 72));
  EXPECT_EQ(sub(0) + sub(2), std::string(buffer.data() + 72, 10 + 12));
}

// Lengths, counts and offsets in a reply are only claims of the server. Each case makes one of
// them wrong or too large, and the client has to fail before it writes outside the caller's
// buffer.
TEST_F(MptNetClientTest, LyingBlockRepliesFailWithinTheBuffer) {
  std::vector<int> sizes(16, 20);
  BIGBOX box;
  const std::string side = OffsetSide(sizes, &box);
  BIGBOX hugeSide = box;
  hugeSide.nSideLength = 100000;
  hugeSide.nLength = 200000;
  BIGBOX badCount = box;
  badCount.nCount = 17;
  BIGBOX shortLength = box;
  // The table starts with 72, 92, 112, so the third offset already lies past a block of 100 bytes.
  shortLength.nLength = 100;  // ends before the sub-block offsets
  std::string backwards = side;
  // The table begins at byte 8, so this is entry 2. It becomes 5 while entry 1 is 92, which would
  // give sub-block 1 a negative size.
  RecordPutU32(reinterpret_cast<unsigned char*>(&backwards[8 + 4 * 2]), 5);  // offset[2] < offset[1]

  // Box and side data take 96 + 72 = 168 bytes, which leaves 132. Six sub-blocks of 20 fit and the
  // seventh does not, so a request for all 16 has to fail.
  const int room = 300;  // room for box, side data and a few sub-blocks
  struct Case {
    const char* what;
    std::string body;
    unsigned long mask;
  } cases[] = {
      {"side data longer than the buffer", kPreamble + BoxWire(hugeSide) + std::string(400, 's'), 0x1FFFF},
      {"sub-block count 17", kPreamble + BoxWire(badCount) + side + std::string(400, 's'), 0x1FFFF},
      {"offsets past the block", kPreamble + BoxWire(shortLength) + side + std::string(400, 's'), 0x1FFFF},
      {"offsets out of order", kPreamble + BoxWire(box) + backwards + std::string(400, 's'), 0x1FFFF},
      {"sub-blocks beyond the buffer", kPreamble + BoxWire(box) + side + std::string(400, 's'), 0x1FFFF},
      {"reply cut short", kPreamble + BoxWire(box) + side + std::string(10, 's'), 0x10001},
  };
  for (const Case& c : cases) {
    client.Connect(nullptr);
    ServePrefix("http://example.test:8080/92", c.body);
    // The buffer is exactly room bytes: any write past it is caught.
    std::unique_ptr<char[]> out(new char[room]);
    EXPECT_EQ(-1, client.GetNewBlock("m", 8, 0, c.mask, nullptr, out.get(), room, 0)) << c.what;
    EXPECT_EQ(MPTNET_CLOSED, client.GetState()) << c.what;
  }

  // The caller's box names more side data than lie before out.
  client.Connect(nullptr);
  std::unique_ptr<char[]> small(new char[room]);
  // The box claims 72 bytes of side data, but the last argument allows only 10 before out. Reading
  // the table there would start in front of the allocation.
  EXPECT_EQ(-1, client.GetNewBlock("m", 8, 0, 0x1, &box, small.get() + 10, room - 10, 10));
}

TEST_F(MptNetClientTest, OldFormatBlocksAndTheirLengths) {
  std::vector<int> sizes;
  for (int i = 0; i < 16; ++i) sizes.push_back(5 + i);
  const std::string record = DiskRecord(sizes);
  std::string data;
  for (int i = 0; i < 16; ++i) data += Bytes(sizes[size_t(i)], char('A' + i));
  const auto sub = [&](int i) {
    int at = 0;
    for (int k = 0; k < i; ++k) at += sizes[size_t(k)];
    return data.substr(size_t(at), size_t(sizes[size_t(i)]));
  };

  // 0x86 with the record: the record, then sub-blocks 3 and 4.
  net.Serve("http://example.test:8080/86?maps/world.mpt?A0?18?ver=873?mg=?proxy=1",
            kPreamble + record + sub(3) + sub(4));
  std::vector<char> out(1000, 0);
  // The third argument chooses the request: 1 sends 0x86 and the record comes with the reply, 0
  // sends 0x85 and the caller supplies the record. Mask 0x18 has bits 3 and 4 set, for sub-blocks
  // of 8 and 9 bytes.
  ASSERT_EQ(0, client.GetSmallBlock(0xA0, 0x18, 1, nullptr, out.data(), int(out.size())));
  EXPECT_EQ(record + sub(3) + sub(4), std::string(out.data(), 180 + 8 + 9));

  DISKDATA parsed;
  // A 0x85 reply carries bare sub-block bytes, so their sizes have to come from this parsed
  // record: 5 for sub-block 0 and 20 for sub-block 15, whose end is the data length.
  ReadDiskData(reinterpret_cast<const unsigned char*>(record.data()), &parsed);
  // 0x85 with the caller's record: sub-blocks from the start of out.
  net.Serve("http://example.test:8080/85?maps/world.mpt?A0?8001?ver=873?mg=?proxy=1",
            kPreamble + sub(0) + sub(15));
  ASSERT_EQ(0, client.GetSmallBlock(0xA0, 0x8001, 0, &parsed,
                                    out.data(), int(out.size())));
  EXPECT_EQ(sub(0) + sub(15), std::string(out.data(), 5 + 20));

  // A mask of -1 without a record request reads nothing.
  const int before = net.TotalGets();
  net.Serve("http://example.test:8080/85?maps/world.mpt?A0?ffffffff?ver=873?mg=?proxy=1", std::string());
  // The request still goes out, as the count below shows. The served body lacks even the preamble,
  // and the call returns 0 all the same.
  EXPECT_EQ(0, client.GetSmallBlock(0xA0, -1, 0, &parsed,
                                    out.data(), int(out.size())));
  EXPECT_EQ(before + 1, net.TotalGets());

  // A data length beyond the buffer, and offsets out of order.
  std::string longRecord = record;
  RecordPutU32(reinterpret_cast<unsigned char*>(&longRecord[176]), 100000);
  std::string badOffsets = record;
  // Entry 1 of the table becomes 1000 while entry 2 is 11 and the data length is 200. Sub-block 0
  // would then be 1000 bytes long and sub-block 1 would have a negative size, and mask 3 asks for
  // both.
  RecordPutU32(reinterpret_cast<unsigned char*>(&badOffsets[112 + 4]), 1000);
  client.Connect(nullptr);
  net.Serve("http://example.test:8080/84?maps/world.mpt?A0?ver=873?mg=?proxy=1",
            kPreamble + longRecord + std::string(2000, 'x'));
  std::unique_ptr<char[]> exact(new char[400]);
  EXPECT_EQ(-1, client.GetBlock(0xA0, exact.get(), 400));
  client.Connect(nullptr);
  net.Serve("http://example.test:8080/86?maps/world.mpt?A0?3?ver=873?mg=?proxy=1",
            kPreamble + badOffsets + std::string(2000, 'x'));
  EXPECT_EQ(-1, client.GetSmallBlock(0xA0, 3, 1, nullptr, exact.get(), 400));
}

TEST_F(MptNetClientTest, RandomBlockLengthIsChecked) {
  net.Serve("http://example.test:8080/88?maps/world.mpt?proxy=1", kPreamble + Le32(5) + "hello");
  char out[16] = {};
  // The data begin at out + 4, so a buffer of 16 bytes has room for 12. Five bytes fit; the 50 of
  // the second reply do not.
  ASSERT_EQ(0, client.GetRandomBlock(out, sizeof(out)));
  EXPECT_EQ(std::string("hello"), std::string(out + 4, 5));
  net.Serve("http://example.test:8080/88?maps/world.mpt?proxy=1", kPreamble + Le32(50) + std::string(50, 'x'));
  client.Connect(nullptr);
  EXPECT_EQ(-1, client.GetRandomBlock(out, sizeof(out)));
}

TEST_F(MptNetClientTest, DisconnectUserSendsTheIdAndClearsTheAbort) {
  // Connect does not lift an abort, so it is still in force when DisconnectUser is called. That
  // call has to get its request out regardless, store the id for the process and leave the client
  // usable.
  client.Abort();
  net.Serve("http://example.test:8080/99?uid=beef?proxy=1", kPreamble + "ok");
  client.Connect(nullptr);
  EXPECT_EQ(0, client.DisconnectUser(0xBEEF));
  EXPECT_EQ(0xBEEFu, CMptNetClient::m_DBUserID.load());
  EXPECT_EQ(1, net.GetCount("http://example.test:8080/99?uid=beef?proxy=1"));
  EXPECT_FALSE(client.IsAborted());
}

TEST_F(MptNetClientTest, FailuresCloseTheTransferAndLatchTheError) {
  // The length promises 4 bytes and the body ends after 2. A reply that ends early like this has
  // its own error text, different from that of a failing transport further down.
  net.Serve("http://example.test:8080/88?maps/world.mpt?proxy=1", kPreamble + Le32(4) + "ab");
  char out[16];
  EXPECT_EQ(-1, client.GetRandomBlock(out, sizeof(out)));
  EXPECT_EQ("No more data??", client.GetErrorText());
  EXPECT_EQ(0, net.OpenHandles());
  // While the error state is set every read fails at once.
  EXPECT_EQ(-1, client.Recv(out, 1, 0));
  // Connect clears it; the next request opens a new handle.
  net.Serve("http://example.test:8080/88?maps/world.mpt?proxy=1", kPreamble + Le32(2) + "ab");
  client.Connect(nullptr);
  EXPECT_EQ(0, client.GetRandomBlock(out, sizeof(out)));
  // One handle for the failed request and one for the request after Connect: the closed transfer
  // was not used again.
  EXPECT_EQ(2, net.Opens());

  // A transport failure mid-reply.
  orvtest::FakeReply cut;
  cut.body = kPreamble + Le32(100) + std::string(100, 'x');
  // Preamble and length take 10 bytes, so the transport breaks after 40 of the 100 data bytes.
  cut.failAfter = 50;
  net.SetReply("http://example.test:8080/88?maps/world.mpt?proxy=1", cut);
  client.Connect(nullptr);
  std::vector<char> big(200);
  EXPECT_EQ(-1, client.GetRandomBlock(big.data(), int(big.size())));
  EXPECT_EQ("InternetReadFile failed", client.GetErrorText());
  EXPECT_EQ(MPTNET_CLOSED, client.GetState());
}

// A read that waits on a stalled reply, in the preamble or in the body, ends
// with -1 when another thread aborts the connection.
TEST_F(MptNetClientTest, AbortEndsAStalledReadFromAnotherThread) {
  // 0 stalls before the first preamble byte. 6 + 4 + 10 lets the preamble, the length and ten data
  // bytes through and stalls inside the data.
  for (size_t holdAfter : {size_t(0), size_t(6 + 4 + 10)}) {
    orvtest::FakeReply stalled;
    stalled.body = kPreamble + Le32(100) + std::string(100, 'x');
    stalled.holdAfter = holdAfter;
    net.SetReply("http://example.test:8080/88?maps/world.mpt?proxy=1", stalled);
    // Each round needs its own client, because an abort outlasts Connect and would stop the second
    // round before it sent anything.
    CMptNetClient one;
    one.Connect("example.test:8080");
    one.SetFileName("maps/world.mpt");
    std::vector<char> out(200, 0);
    int result = 0;
    std::thread reader([&] { result = one.GetRandomBlock(out.data(), int(out.size())); });
    // Waits until the reader is really blocked on the reply. An abort that came earlier would stop
    // the request before it went out, which is the case tested at the end of the loop.
    ASSERT_TRUE(net.WaitForWaiting(1));
    one.Abort();
    reader.join();
    EXPECT_EQ(-1, result) << holdAfter;
    EXPECT_EQ(-1, one.GetError());
    EXPECT_EQ(MPTNET_CLOSED, one.GetState());
    EXPECT_TRUE(one.IsAborted());
    EXPECT_EQ(0, net.OpenHandles());
    // Aborted stays aborted: the next request fails without going out.
    const int gets = net.TotalGets();
    one.Connect(nullptr);
    EXPECT_EQ(-1, one.GetRandomBlock(out.data(), int(out.size())));
    EXPECT_EQ("Aborting", one.GetErrorText());
    EXPECT_EQ(gets, net.TotalGets());
  }
}

TEST_F(MptNetClientTest, OldHeaderRequestReadsMpsHeaderAndRecord) {
  const std::string mps = "name=\"x.mpt\"";
  const std::string headerText = "<MPTHeader><Header><MaxDepth>3</MaxDepth></Header></MPTHeader>";
  const std::string headerFile = "HDR4" + headerText;
  const GUID guid = {0x04030201, 0x0605, 0x0807, {9, 10, 11, 12, 13, 14, 15, 16}};
  // The GUID is written as two 64-bit numbers, each read low byte first from its 16 bytes, in hex
  // without leading zeros. Bytes 1 to 8 give 807060504030201, bytes 9 to 16 give 100F0E0D0C0B0A09.
  // 369 is the version 873 in hex.
  const std::string url = "http://example.test:8080/91?old.mps?x?0?369?guid=807060504030201-100F0E0D0C0B0A09?proxy=1";

  for (uint32_t where : {0u, 1u}) {
    const std::string header = where ? headerText : headerFile;
    // The closing record counts its own length field: four words make 16 bytes. The second word is
    // the user id, and the last one comes back as inMemory: 1 for bare header text, 0 for the
    // content of a header file.
    const std::string record = Le32(16) + Le32(0x77) + Le32(0) + Le32(where);
    net.Serve(url, kPreamble + Le32(uint32_t(mps.size())) + mps + Le32(uint32_t(header.size())) + header + record);
    client.Connect(nullptr);
    std::vector<char> mpsBuffer(mptnet::kMaxOldPart + 1);
    std::vector<char> headerBuffer(mptnet::kMaxOldPart + 1);
    int mpsLength = 0;
    unsigned long headerLength = 0;
    int inMemory = -1;
    ASSERT_EQ(0, client.GetHeader("old.mps", mpsBuffer.data(), &mpsLength, headerBuffer.data(), &headerLength,
                                  &inMemory, &guid));
    EXPECT_EQ(mps, std::string(mpsBuffer.data()));
    // The Mps length includes the terminator, while the header length on the next line is the
    // plain byte count.
    EXPECT_EQ(int(mps.size()) + 1, mpsLength);
    EXPECT_EQ(header.size(), headerLength);
    EXPECT_EQ(int(where), inMemory);
    EXPECT_EQ(0x77u, CMptNetClient::m_DBUserID.load());
    EXPECT_TRUE(client.IsUserIdSent());

    // A header file's content goes through the temporary file, which is gone
    // afterwards and whose lock is free again.
    if (!where) {
      CHeader installed;
      ASSERT_EQ(0, CMptNetClient::InitHeaderFromTempFile(headerBuffer.data(), int(headerLength), &installed));
      int depth = 0;
      EXPECT_TRUE(installed.m_Tree.m_pRoot->GetKey("Header\\MaxDepth", &depth));
      EXPECT_EQ(3, depth);
      EXPECT_EQ(nullptr, std::fopen(CMptNetClient::TempHeaderPath().c_str(), "rb"));
      ASSERT_TRUE(CMptNetClient::m_CS.try_lock());
      // The lock is static, so the test gives it back at once; otherwise the next round and later
      // tests would find it taken.
      CMptNetClient::m_CS.unlock();
    }
  }

  // A record of 4 bytes: no user id; bad lengths fail.
  net.Serve(url, kPreamble + Le32(uint32_t(mps.size())) + mps + Le32(4));
  client.Connect(nullptr);
  std::vector<char> mpsBuffer(mptnet::kMaxOldPart + 1);
  int mpsLength = 0;
  // With null header pointers the client expects no header part, and the record follows the Mps
  // text directly.
  EXPECT_EQ(0, client.GetHeader("old.mps", mpsBuffer.data(), &mpsLength, nullptr, nullptr, nullptr, &guid));
  // The first two bodies fail on the Mps length. The third has a valid Mps text of 3 bytes and
  // fails on a record length of 8, which is neither of the accepted forms of 4 and 16 used above.
  for (const std::string& body : {kPreamble + Le32(0), kPreamble + Le32(70000), kPreamble + Le32(3) + "abc" + Le32(8)}) {
    net.Serve(url, body + std::string(100, 'z'));
    client.Connect(nullptr);
    EXPECT_EQ(-1, client.GetHeader("old.mps", mpsBuffer.data(), &mpsLength, nullptr, nullptr, nullptr, &guid));
  }
}

TEST_F(MptNetClientTest, BrokenHeaderFileLeavesNoFileAndNoLock) {
  CHeader header;
  // The tag at the front is right and the text behind it does not parse, so the failure comes
  // late, when the file and the lock are already in use and both have to be released on the error
  // path.
  const std::string junk = "HDR4<not a header";
  EXPECT_EQ(-1, CMptNetClient::InitHeaderFromTempFile(junk.data(), int(junk.size()), &header));
  EXPECT_EQ(nullptr, std::fopen(CMptNetClient::TempHeaderPath().c_str(), "rb"));
  ASSERT_TRUE(CMptNetClient::m_CS.try_lock());
  CMptNetClient::m_CS.unlock();
}

TEST_F(MptNetClientTest, NoNetworkInterfaceFailsCleanly) {
  // The client was connected while the interface was still set. The request has to notice that it
  // is gone and report an ordinary error with -1.
  SetMptNetInterface(nullptr);
  char out[8];
  EXPECT_EQ(-1, client.GetRandomBlock(out, sizeof(out)));
  EXPECT_EQ(-1, client.GetError());
}

}  // namespace
}  // namespace mpt_net_client_test
