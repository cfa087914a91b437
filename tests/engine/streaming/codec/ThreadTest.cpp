// Each unit codec has its own work area and each quality cache its own
// coders, so codecs of different owners decode at the same time.
#include <gtest/gtest.h>

#include <random>
#include <thread>
#include <vector>

#include "engine/streaming/codec/Block16.h"
#include "tools/mpt/codec/BlockEncoder.h"
#include "tools/mpt/codec/PieceWriter.h"

namespace {

// Checks that unit codecs on several threads decode at once without disturbing one another.
// MakeChannel encodes a synthetic 64x64 picture into two streams of 16 units laid end to end, and
// Decode runs them back through a codec into a colour plane and a height plane. The first test
// takes its reference planes from one codec on the main thread and compares each thread's output
// with them; the second compares the threads' planes with one another. Results go into one element
// per thread and are read only after the join.
struct Channel {
  std::vector<uint8_t> colour;  // 16 colour units of a 64x64 sub-block
  std::vector<uint8_t> heights;  // 16 height units
};

// The seed only varies the colour noise: channels differ in colour but share the same height ramp.
Channel MakeChannel(int seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> rgb(64 * 64 * 3);
  std::vector<uint16_t> heights(64 * 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      // The cast wraps above 255: x = 63, y = 63, k = 2 with noise 15 gives 267, stored as 11.
      for (int k = 0; k < 3; ++k) rgb[(y * 64 + x) * 3 + k] = static_cast<uint8_t>(x * (k + 1) + y + rng() % 16);
      heights[y * 64 + x] = static_cast<uint16_t>(2000 + 13 * x + 7 * y);
    }
  mpt::CBlockEncoder encoder(75);
  Channel c;
  // Units go row by row, four to a row: u = 6 starts at y = 16, x = 32, which is element 16 * 64 +
  // 32 = 1056.
  for (int u = 0; u < 16; ++u) {
    encoder.EncodeColorUnit(&rgb[((u / 4) * 16 * 64 + (u % 4) * 16) * 3], 64 * 3, c.colour);
    encoder.EncodeHeightUnit(&heights[(u / 4) * 16 * 64 + (u % 4) * 16], 64, c.heights);
  }
  return c;
}

struct Decoded {
  std::vector<TRGB> colour = std::vector<TRGB>(64 * 64);
  std::vector<unsigned short> heights = std::vector<unsigned short>(64 * 64);
  bool operator==(const Decoded& o) const {
    for (int i = 0; i < 64 * 64; ++i)
      if (colour[i].b != o.colour[i].b || colour[i].g != o.colour[i].g || colour[i].r != o.colour[i].r ||
          heights[i] != o.heights[i])
        return false;
    return true;
  }
};

Decoded Decode(Block16& codec, const Channel& c) {
  Decoded d;
  // A unit starts where the one before it ended, so the return value must be the exact number of
  // bytes used.
  int pos = 0;
  for (int u = 0; u < 16; ++u)
    pos += codec.DecompressColor(&d.colour[(u / 4) * 16 * 64 + (u % 4) * 16], c.colour.data() + pos,
                                 static_cast<int>(c.colour.size()) - pos);
  pos = 0;
  for (int u = 0; u < 16; ++u)
    pos += codec.DecompressHeight(&d.heights[(u / 4) * 16 * 64 + (u % 4) * 16], c.heights.data() + pos,
                                  static_cast<int>(c.heights.size()) - pos);
  return d;
}

TEST(CodecThreads, CodecsOfDifferentOwnersDecodeAtTheSameTime) {
  const int kThreads = 4;
  std::vector<Channel> channels;
  for (int t = 0; t < kThreads; ++t) channels.push_back(MakeChannel(t + 1));
  std::vector<Decoded> expected;
  {
    Block16 codec(nullptr);
    for (const Channel& c : channels) expected.push_back(Decode(codec, c));
  }
  std::vector<int> mismatches(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      // Declared outside the codec's scope because the coders are deleted below, after the codec
      // that uses them is gone.
      MMXJpeg* cache[Block16::kQualityCount] = {};
      {
        Block16 codec(cache);
        for (int round = 0; round < 30; ++round) {
          // Change quality between rounds, as channels with their own quality words do.
          codec.SetJpegQuality(round % 2 ? 90 : 75);
          // MakeChannel encodes at 75, so 75 must be the last quality set before decoding.
          codec.SetJpegQuality(75);
          if (!(Decode(codec, channels[t]) == expected[t])) ++mismatches[t];
        }
      }
      for (MMXJpeg* coder : cache) delete coder;
    });
  for (std::thread& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}

// The first codecs of the process start on several threads together: the
// shared tables are built once and every thread decodes the same pixels.
TEST(CodecThreads, FirstUseFromSeveralThreads) {
  std::vector<uint8_t> unit;
  for (int i = 0; i < 6; ++i) {
    mpt::CPieceWriter w(i < 4 ? 0 : 1);
    w.PutDc(i < 4 ? 77 : 114);
    w.PutAc(0, i < 4 ? 5 : -3);
    w.PutEob();
    std::vector<uint8_t> piece = w.Finish();
    unit.insert(unit.end(), piece.begin(), piece.end());
  }
  const int kThreads = 6;
  std::vector<std::vector<TRGB>> planes(kThreads, std::vector<TRGB>(64 * 64));
  std::vector<int> consumed(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      Block16 codec(nullptr);
      consumed[t] = codec.DecompressColor(planes[t].data(), unit.data(), static_cast<int>(unit.size()));
    });
  for (std::thread& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(consumed[t], static_cast<int>(unit.size()));
    // Thread 0 is the yardstick, so this shows that the threads agree, not that the pixels are
    // right.
    for (int i = 0; i < 64 * 64; ++i) {
      ASSERT_EQ(planes[t][i].b, planes[0][i].b);
      ASSERT_EQ(planes[t][i].g, planes[0][i].g);
      ASSERT_EQ(planes[t][i].r, planes[0][i].r);
    }
  }
}

}  // namespace
