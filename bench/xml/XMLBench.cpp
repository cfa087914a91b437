// Parse throughput of the key tree on a 64 KB database-header-like text,
// against expat parsing the same text with handlers that only count.
#include <benchmark/benchmark.h>
#include <expat.h>

#include <cstdio>
#include <string>

#include "bench/support/BenchRatio.h"
#include "wximpl/xml/XMLTree.h"

namespace {

// Map sections of keys, attributes in both quote styles, comments and
// indentation, as the database builder writes them, up to 64 KB.
const std::string& HeaderText() {
  // Built once, on the first call, and shared by both benchmarks. Each of them calls this before
  // its timed loop, so making the text is not measured.
  static const std::string text = [] {
    std::string t =
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"
        "<!-- database header -->\r\n"
        "<Header version='3' kind=\"mpt\">\r\n"
        "\t<Name>Alps and valleys</Name>\r\n"
        "\t<MaxDepth>12</MaxDepth>\r\n";
    char buf[512];
    // The size is tested only before a section and sections go in whole, so the text ends past
    // 65,504 bytes and can run over 64 KB by part of a section.
    for (int map = 0; t.size() < 64 * 1024 - 32; ++map) {
      std::snprintf(buf, sizeof buf, "\t<Map%d type=\"color\" send='1'>\r\n\t\t<!-- map %d -->\r\n", map, map);
      t += buf;
      // The numbers vary with the section: map 7 gives block size 65543, scale 0.75 and origin
      // -1.25E-7. The remainder by 256 keeps the Id's last two hex digits at exactly two.
      std::snprintf(buf, sizeof buf,
                    "\t\t<MaxBlockSize>%d</MaxBlockSize>\r\n"
                    "\t\t<Scale>0.%d5</Scale>\r\n"
                    "\t\t<Origin>-1.25E-%d</Origin>\r\n"
                    "\t\t<Id>0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8%02x</Id>\r\n"
                    "\t\t<Key>0000000CQUJDREVGR0hJSktM</Key>\r\n",
                    65536 + map, map, map % 10, map % 256);
      t += buf;
      for (int level = 0; level < 6; ++level) {
        std::snprintf(buf, sizeof buf, "\t\t<Level index=\"%d\"><Size>%d</Size><Blocks>%d</Blocks></Level>\r\n", level,
                      1 << level, (map + 1) * level);
        t += buf;
      }
      std::snprintf(buf, sizeof buf, "\t</Map%d>\r\n", map);
      t += buf;
    }
    t += "</Header>\r\n";
    return t;
  }();
  return text;
}

void BM_KeyTreeParse(benchmark::State& state) {
  const std::string& text = HeaderText();
  for (auto _ : state) {
    // The tree lives inside the loop, so its construction and destruction are timed along with the
    // parse, as creating and freeing the parser are for expat.
    CXMLTree tree;
    int ok = tree.ReadFromBuffer(text.data(), static_cast<int>(text.size()));
    if (!ok) state.SkipWithError("key tree did not parse the text");
    benchmark::DoNotOptimize(tree.m_pRoot);
  }
  // The product is taken in 64 bits: 32,768 passes over 64 KB already make 2^31 bytes.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_KeyTreeParse);

struct Counts {
  long elements = 0;
  long chars = 0;
};

void XMLCALL OnStart(void* data, const XML_Char*, const XML_Char**) { ++static_cast<Counts*>(data)->elements; }
void XMLCALL OnEnd(void*, const XML_Char*) {}
// Expat may deliver one run of text in several calls, so the lengths are added up.
void XMLCALL OnText(void* data, const XML_Char*, int length) { static_cast<Counts*>(data)->chars += length; }

void BM_ExpatParse(benchmark::State& state) {
  const std::string& text = HeaderText();
  for (auto _ : state) {
    Counts counts;
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, &counts);
    XML_SetElementHandler(parser, OnStart, OnEnd);
    XML_SetCharacterDataHandler(parser, OnText);
    // The final 1 marks this buffer as the end of the document, so an element left open counts as
    // a failure.
    if (XML_Parse(parser, text.data(), static_cast<int>(text.size()), 1) != XML_STATUS_OK)
      state.SkipWithError("expat did not parse the text");
    XML_ParserFree(parser);
    benchmark::DoNotOptimize(counts.elements);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ExpatParse);

}  // namespace

int main(int argc, char** argv) {
  // The second and third strings repeat the names of the benchmark functions above, so renaming a
  // function means changing this entry too.
  return orvbench::RunWithRatios(argc, argv, {{"key tree parse 64 KB header", "BM_KeyTreeParse", "BM_ExpatParse", "expat"}});
}
