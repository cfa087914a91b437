// fltwrite's files: records whose lengths add up to the file, big-endian
// fields where the reader looks for them, the scene text, and the faulty
// variants differing from the sound file only where they should.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/models/readers/flt/FLTParser.h"
#include "tools/models/fltwrite/FltWriter.h"

namespace {

// The writer's bytes are checked by separate means: Walk steps from record to record by the stored
// lengths, and Double decodes a field at a given position, so a mistake shared by writer and
// reader would still show. Another test takes the whole path from scene text through ParseFltScene
// and BuildFltFile to the reader. The last one compares each faulty variant with the sound box.
struct tRec {
  int opcode;
  size_t at, length;
};

std::vector<tRec> Walk(const std::vector<unsigned char>& b) {
  std::vector<tRec> out;
  for (size_t at = 0; at + 4 <= b.size();) {
    // The length is big-endian and includes the four-byte head, so adding it to the position gives
    // the next record.
    const size_t length = size_t(b[at + 2] << 8 | b[at + 3]);
    out.push_back({b[at] << 8 | b[at + 1], at, length});
    // A length under four is recorded first, so that tests can see it, and then ends the walk; a
    // zero would otherwise repeat the same record forever.
    if (length < 4) break;
    at += length;
  }
  return out;
}

double Double(const std::vector<unsigned char>& b, size_t at) {
  uint64_t v = 0;
  // Shifting in the highest byte first gives the same value on any host byte order. The caller
  // must leave eight bytes after the position.
  for (int i = 0; i < 8; ++i) v = v << 8 | b[at + size_t(i)];
  double d;
  std::memcpy(&d, &v, 8);
  return d;
}

TEST(FltWriter, RecordsTileTheFileAndVertexOffsetsLandOnVertexRecords) {
  tFltScene s;
  s.textures = {{"brick.rgb", 0}};
  std::vector<uint32_t> c;
  int op = kFltVertexColour;
  // Counting the opcode up from 68 to 71 gives one vertex of each record type, and x, -x and 2x
  // keep the three coordinates distinct.
  for (double x : {1.5, 2.5, 3.5, 4.5}) c.push_back(FltAddVertex(&s, x, -x, 2 * x, 0, 0, op++));
  const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  s.items = {FltSimple(tFltItem::kComment), FltLod(500, 0), FltSimple(tFltItem::kPush), FltMatrix(m),
             FltFace(c, 0), FltSimple(tFltItem::kPop)};
  const std::vector<unsigned char> b = BuildFltFile(s);
  const std::vector<tRec> r = Walk(b);
  std::vector<int> ops;
  size_t total = 0;
  for (const tRec& x : r) {
    ops.push_back(x.opcode);
    total += x.length;
  }
  EXPECT_EQ(total, b.size());
  // The header, texture and vertex palette with its four vertices come before the scene's items.
  // The face takes two records, 5 and the vertex list 72, which puts the level of detail at r[8]
  // and the list at r[12].
  EXPECT_EQ(ops, (std::vector<int>{1, 64, 67, 68, 69, 70, 71, 31, 73, 10, 49, 5, 72, 11}));
  const size_t palette = r[2].at;
  const tRec& list = r[12];
  ASSERT_EQ(list.length, 4u + 16u);
  for (int k = 0; k < 4; ++k) {
    // Offsets are four bytes, big-endian, and count from the start of the palette record, not of
    // the file. The casts keep the top byte from being shifted into an int's sign.
    const size_t off = size_t(b[list.at + 4 + 4 * k]) << 24 | size_t(b[list.at + 5 + 4 * k]) << 16 |
                       size_t(b[list.at + 6 + 4 * k]) << 8 | b[list.at + 7 + 4 * k];
    EXPECT_EQ(palette + off, r[3 + k].at);
    EXPECT_EQ(Double(b, palette + off + 8), s.vertices[k].x);
    EXPECT_EQ(Double(b, palette + off + 24), s.vertices[k].z);
  }
  EXPECT_EQ(Double(b, r[8].at + 16), 500.0);
}

TEST(FltWriter, SceneTextRoundTripsThroughTheReader) {
  const std::string text =
      "texture maps/brick.rgb\n"
      "vertex 71 0 0 0 0 0.25\n"
      "vertex 71 1 0 0 1 0.25\n"
      "vertex 70 1 1 0 1 1\n"
      "vertex 68 0 1 0\n"
      "group\n"
      "push\n"
      "matrix 2 0 0 0  0 2 0 0  0 0 2 0  0 0 0 1\n"
      "face 0 0 0 1 2 3\n"
      "pop\n";
  tFltScene s;
  std::string error;
  ASSERT_TRUE(ParseFltScene(text, &s, &error)) << error;
  CFLTParser p("/m", "a.flt", nullptr);
  const std::vector<unsigned char> b = BuildFltFile(s);
  ASSERT_EQ(p.ParseBytes(b.data(), b.size()), 1) << p.LoadError();
  EXPECT_EQ(p.m_nVertices, 4);
  EXPECT_EQ(p.m_Indices, (std::vector<uint16_t>{0, 1, 2, 3, 0, 2}));
  // Corner 2 is (1, 1, 0) in the file, (2, 2, 0) after the matrix, and (2, 0, 2) in engine axes.
  EXPECT_EQ(p.m_Vertices[3 * 2 + 0], 2.0);  // scaled by the matrix
  EXPECT_EQ(p.m_Vertices[3 * 2 + 2], 2.0);
  EXPECT_EQ(p.m_Uvs[1], 0.75);
  EXPECT_STREQ(p.m_Materials[0].textureName, "/m/brick.rgb");

  for (const char* bad : {"vertex 72 0 0 0", "face 0 0 5", "lod 1", "fault sideways", "teapot"}) {
    // A fresh scene for each line, so the face naming corner 5 finds no vertices at all.
    tFltScene t;
    EXPECT_FALSE(ParseFltScene(bad, &t, &error)) << bad;
  }
}

TEST(FltWriter, FaultVariantsDifferFromTheSoundFileWhereNamed) {
  const tFltScene sound = FltBoxScene(1);
  const std::vector<unsigned char> base = BuildFltFile(sound);
  auto build = [&](tFltFault f) {
    tFltScene s = sound;
    s.fault = f;
    return BuildFltFile(s);
  };
  const std::vector<tRec> zero = Walk(build(tFltFault::kZeroLength));
  // Index 1 is the record after the header, and the walk ends there.
  EXPECT_EQ(zero[1].length, 0u);
  const std::vector<tRec> shorter = Walk(build(tFltFault::kShortLength));
  EXPECT_EQ(shorter[1].length, 2u);
  const std::vector<unsigned char> past = build(tFltFault::kRecordPastFile);
  const std::vector<tRec> pr = Walk(past);
  EXPECT_GT(pr.back().at + pr.back().length, past.size());
  const std::vector<unsigned char> deep = build(tFltFault::kDeepNesting);
  // The added 200 bytes are what fifty records of a bare four-byte head take.
  EXPECT_EQ(deep.size(), base.size() + 50 * 4);
  const std::vector<unsigned char> off = build(tFltFault::kOffsetOffPalette);
  ASSERT_EQ(off.size(), base.size());
  int differing = 0;
  for (size_t i = 0; i < off.size(); ++i) differing += off[i] != base[i];
  // Moving the offset by 4 changes its lowest byte without a carry, so a single byte differs.
  EXPECT_EQ(differing, 1);  // one offset moved by 4
}

}  // namespace
