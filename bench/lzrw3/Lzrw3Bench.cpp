// LZRW3 unpacking of a 1 MB database-header-like text, against zlib
// inflating the same text deflated at level 6.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/support/BenchRatio.h"
#include "engine/core/lzrw3/Lzrw3.h"

namespace {

// Map sections of header keys as the database builder writes them
// (unindented, as stored in a database file), up to 1 MB.
const std::string& HeaderText() {
  // Built on first use and then shared, so both codecs pack and unpack the same bytes; with no
  // random input, each run gets the same text too.
  static const std::string text = [] {
    std::string t =
        "<MPT><Header><Version>1</Version><GeoCoords><GeoUnits>LatLongGlobe</GeoUnits>"
        "<x1>-180</x1><y1>-90</y1><x2>180</x2><y2>90</y2></GeoCoords><MaxDepth>18</MaxDepth>"
        "<MPP>0.5971642834779395</MPP><MapListCount>5000</MapListCount>";
    char buf[1024];
    unsigned long long offset = 8;
    // The size is tested before a section is added, so the text stops within 64 bytes of 1 MB or
    // runs past it by part of a section. Readers take the length from text.size().
    for (int map = 0; t.size() < (1u << 20) - 64; ++map) {
      // Offsets grow by 40000 to 69999 a map, so the digits vary between sections: map 0 gets
      // 40008 and map 1 gets 40008 + 40000 + 7919 = 87927.
      offset += 40000 + (map * 7919) % 30000;
      // A section has to fit in 1023 characters, or snprintf cuts off its closing tag. The
      // unsigned product in the handle wraps modulo 2^32, which is well defined.
      std::snprintf(buf, sizeof buf,
                    "<Map%d><Id>%d</Id><MapName>unit%04d.mpt</MapName>"
                    "<MapHandle>%08x-2ccb-47f1-b6c8-%012llx</MapHandle><Channels>C0H0</Channels>"
                    "<EntryBlockOffset>%llu</EntryBlockOffset><EntryBlockSize>%d</EntryBlockSize>"
                    "<MaxBlockSize>409600</MaxBlockSize><BlockBoxs>%d</BlockBoxs>"
                    "<UnitIO><CLSID>900000ff-2ccb-47f1-b6c8-7c7f3581398d</CLSID><SourceName>local</SourceName>"
                    "<Version>1</Version></UnitIO>"
                    "<UnitData><CLSID>d81d4c00-6c85-410e-be40-df90f0d6e3bc</CLSID><Version>2</Version></UnitData>"
                    "<Extra><HeightScale>0.%d</HeightScale><HeightOffset>-%d.25</HeightOffset></Extra></Map%d>",
                    map, map, map, 0x1000u + unsigned(map) * 2654435761u, offset * 31, offset,
                    20000 + (map * 104729) % 60000, 100 + map % 900, map % 97, map % 431, map);
      t += buf;
    }
    t += "</Header><UserTag>bench</UserTag></MPT>";
    return t;
  }();
  return text;
}

struct Packed {
  std::vector<BYTE> lzrw3;
  std::vector<Bytef> deflated;
};

const Packed& PackedText() {
  static const Packed packed = [] {
    const std::string& text = HeaderText();
    Packed p;
    std::vector<BYTE> work(LZRW3_WORK_SIZE);
    // Room for the whole text plus the margin while packing; the resize to n below drops the
    // unused tail.
    p.lzrw3.resize(text.size() + LZRW3_PACK_MARGIN);
    ULONG_PTR n = 0;
    compress_(COMPRESS_ACTION_COMPRESS, work.data(), reinterpret_cast<const BYTE*>(text.data()), ULONG(text.size()),
              p.lzrw3.data(), &n);
    p.lzrw3.resize(n);
    // z goes in as the capacity and comes back as the deflated length. compressBound gives the
    // worst case, so compress2 has room enough.
    uLongf z = compressBound(uLong(text.size()));
    p.deflated.resize(z);
    compress2(p.deflated.data(), &z, reinterpret_cast<const Bytef*>(text.data()), uLong(text.size()), 6);
    p.deflated.resize(z);
    std::printf("header text %zu bytes: LZRW3 %zu bytes, deflate(6) %zu bytes\n", text.size(), p.lzrw3.size(),
                p.deflated.size());
    return p;
  }();
  return packed;
}

void BM_Lzrw3Unpack(benchmark::State& state) {
  // Fetching the text and its packed forms before the loop keeps building them, and the size line
  // printed once, out of the timing.
  const std::string& text = HeaderText();
  const Packed& packed = PackedText();
  std::vector<BYTE> work(LZRW3_WORK_SIZE);
  std::vector<BYTE> out(text.size());
  for (auto _ : state) {
    // Set afresh each pass, since the call takes a pointer to it.
    ULONG_PTR n = out.size();
    if (compress_(COMPRESS_ACTION_DECOMPRESS, work.data(), packed.lzrw3.data(), ULONG(packed.lzrw3.size()),
                  out.data(), &n) != 0 ||
        n != text.size())
      state.SkipWithError("LZRW3 did not unpack the text");
    benchmark::DoNotOptimize(out.data());
  }
  // Compared once after the loop, outside the timing; out then holds the last pass's result.
  if (std::memcmp(out.data(), text.data(), text.size()) != 0) state.SkipWithError("LZRW3 gave other bytes");
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_Lzrw3Unpack);

void BM_ZlibInflate(benchmark::State& state) {
  const std::string& text = HeaderText();
  const Packed& packed = PackedText();
  std::vector<Bytef> out(text.size());
  for (auto _ : state) {
    // uncompress reads n as the capacity of out and overwrites it with the inflated length, so it
    // must be reset each pass.
    uLongf n = uLongf(out.size());
    if (uncompress(out.data(), &n, packed.deflated.data(), uLong(packed.deflated.size())) != Z_OK ||
        n != text.size())
      state.SkipWithError("zlib did not inflate the text");
    benchmark::DoNotOptimize(out.data());
  }
  if (std::memcmp(out.data(), text.data(), text.size()) != 0) state.SkipWithError("zlib gave other bytes");
  // Counts unpacked bytes, as the LZRW3 side does, so the two rates compare directly despite
  // different packed sizes.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ZlibInflate);

}  // namespace

int main(int argc, char** argv) {
  // The BM_ strings must match the names registered by BENCHMARK above; renaming a function means
  // changing its string here.
  return orvbench::RunWithRatios(
      argc, argv, {{"LZRW3 unpack 1 MB header text", "BM_Lzrw3Unpack", "BM_ZlibInflate", "zlib inflate (level 6)"}});
}
