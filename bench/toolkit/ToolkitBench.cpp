// Fonts, label drawing and bitmap uploads over the GUI toolkit, each against
// the toolkit (or a standard container) doing the same work directly.
// Needs an X display (run under xvfb-run).
#include <benchmark/benchmark.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/font.h>
#include <wx/image.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/support/BenchRatio.h"
#include "engine/media/bitmap/LomixBitmap.h"
#include "engine/media/bitmap/SysBitmap.h"
#include "engine/media/bitmap/SysText.h"
#include "wximpl/gdi/FontCache.h"
#include "wximpl/util/LayerInit.h"

namespace {

// Compares cached font requests, label drawing and bitmap uploads with direct equivalents. main
// starts the toolkit layer, refuses to go on without a display, runs the benchmarks in pairs and
// shuts the layer down afterwards. This struct holds the font arguments that vary; it is both the
// request list's element and the key of the reference map, so its equality and tFontArgsHash must
// cover the same fields. Both label benchmarks take their font from the same CreateFont call,
// which leaves the drawing and the copy back to memory as the difference.
struct tFontArgs {
  int height;
  int weight;
  DWORD italic;
  DWORD underline;
  std::string face;
  bool operator==(const tFontArgs& o) const {
    return height == o.height && weight == o.weight && italic == o.italic &&
           underline == o.underline && face == o.face;
  }
};

struct tFontArgsHash {
  size_t operator()(const tFontArgs& a) const {
    size_t h = std::hash<std::string>()(a.face);
    for (size_t v : {size_t(a.height), size_t(a.weight), size_t(a.italic), size_t(a.underline)}) {
      // Multiplying before the xor makes the result depend on field order, so height 0 with weight
      // 2 does not simply mix to the same value as height 2 with weight 0.
      h = h * 1000003u ^ v;
    }
    return h;
  }
};

// 200 distinct requests: every size, bold or not, italic or not, four faces.
std::vector<tFontArgs> FontRequests() {
  const int heights[] = {-96, -64, -48, -37, -35, -32, -29, -27, -24, -21, -19, -15, -13, -12, -11, -16};
  const char* faces[] = {"Sans", "Serif", "Mono", "DejaVu Sans"};
  std::vector<tFontArgs> requests;
  for (const char* face : faces) {
    for (int height : heights) {
      for (int weight : {0, 2}) {
        for (DWORD italic : {0u, 1u}) {
          // The loops offer 4 * 16 * 2 * 2 = 256 combinations and the cap keeps the first 200: 64
          // for each of the first three faces, then 8 for the last, which are its heights -96 and
          // -64.
          if (requests.size() < 200) requests.push_back({height, weight, italic, 0, face});
        }
      }
    }
  }
  return requests;
}

HFONT Create(const tFontArgs& a) {
  return CreateFont(a.height, 0, 0, 0, a.weight, a.italic, a.underline, 0, 0, 0, 0, 0, 0,
                    a.face.c_str());
}

void BM_CreateFontHits(benchmark::State& state) {
  const std::vector<tFontArgs> requests = FontRequests();
  // An untimed first pass makes every request once, so the timed loop only repeats requests
  // already made.
  for (const tFontArgs& a : requests) Create(a);
  for (auto _ : state) {
    for (const tFontArgs& a : requests) benchmark::DoNotOptimize(Create(a));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(requests.size()));
}

void BM_UnorderedMapFind(benchmark::State& state) {
  const std::vector<tFontArgs> requests = FontRequests();
  std::unordered_map<tFontArgs, HFONT, tFontArgsHash> map;
  for (const tFontArgs& a : requests) map[a] = Create(a);
  for (auto _ : state) {
    for (const tFontArgs& a : requests) {
      // The same argument tuple the cache is handed: built from its parts.
      const tFontArgs key{a.height, a.weight, a.italic, a.underline, a.face.c_str()};
      // The result is dereferenced without a check against end() because the map was filled from
      // this same list; a key missing from it would be undefined behaviour.
      benchmark::DoNotOptimize(map.find(key)->second);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(requests.size()));
}

constexpr int kLabelWidth = 256;
constexpr int kLabelHeight = 32;

void BM_LabelOurs(benchmark::State& state) {
  CLomixBitmap bitmap(kLabelWidth, kLabelHeight, 24);
  bitmap.CreateSurface();
  SysLomixSelectFont(&bitmap, reinterpret_cast<uintptr_t>(
                                  CreateFont(-19, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Sans")));
  // The colour has red in its low byte, matching the wxRED of the toolkit benchmark.
  SysLomixSetTextColor(&bitmap, 0x0000FF);
  char text[] = "Mont Blanc 4808 m";
  for (auto _ : state) {
    SysLomixFillRect(&bitmap, 0, 0, kLabelWidth, kLabelHeight, 0xFFFFFF);
    // 17 is the length of the text without its terminator and must change with it.
    SysLomixTextOut(&bitmap, 4, 4, text, 17);
    // The download comes before m_data is read, so the loop includes bringing the drawn pixels
    // back to memory, as ConvertToImage and memcpy do in the counterpart.
    SysLomixBmpDownload(&bitmap);
    benchmark::DoNotOptimize(bitmap.m_data[100]);
  }
}

void BM_LabelToolkit(benchmark::State& state) {
  wxBitmap surface(kLabelWidth, kLabelHeight, 24);
  wxMemoryDC dc(surface);
  // The font handle is a wxFont pointer underneath, so the toolkit can draw with it directly.
  dc.SetFont(*static_cast<wxFont*>(CreateFont(-19, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Sans")));
  dc.SetTextForeground(*wxRED);
  std::vector<unsigned char> buffer(static_cast<size_t>(kLabelWidth) * kLabelHeight * 3);
  for (auto _ : state) {
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.DrawRectangle(0, 0, kLabelWidth, kLabelHeight);
    dc.DrawText("Mont Blanc 4808 m", 4, 4);
    // wxWidgets wants a bitmap deselected from its memory DC before its contents are read. It is
    // selected again after the conversion, or the next iteration would have nothing to draw on.
    dc.SelectObject(wxNullBitmap);
    const wxImage image = surface.ConvertToImage();
    dc.SelectObject(surface);
    std::memcpy(buffer.data(), image.GetData(), buffer.size());
    benchmark::DoNotOptimize(buffer[100]);
  }
}

constexpr int kUploadSide = 256;

void BM_UploadOurs(benchmark::State& state) {
  CLomixBitmap bitmap(kUploadSide, kUploadSide, 16);
  bitmap.CreateSurface();
  // Filled once before timing; the loop then uploads the same pixels again and again.
  for (int i = 0; i < bitmap.m_dataSize; ++i) bitmap.m_data[i] = static_cast<unsigned char>(i * 7);
  for (auto _ : state) SysLomixBmpUpload(&bitmap);
}

void BM_UploadToolkit(benchmark::State& state) {
  // The false argument skips clearing the image, since the loop below writes all 256 * 256 * 3 =
  // 196608 bytes.
  wxImage image(kUploadSide, kUploadSide, false);
  for (int i = 0; i < kUploadSide * kUploadSide * 3; ++i) {
    image.GetData()[i] = static_cast<unsigned char>(i * 7);
  }
  wxBitmap first(kUploadSide, kUploadSide, 24);
  wxMemoryDC dc(first);
  wxBitmap* surface = nullptr;
  for (auto _ : state) {
    // The old bitmap leaves the DC before it is deleted, so the DC never holds a destroyed one. In
    // the first iteration this releases the initial bitmap, and deleting the null pointer does
    // nothing.
    dc.SelectObject(wxNullBitmap);
    delete surface;
    surface = new wxBitmap(image, 24);
    dc.SelectObject(*surface);
  }
  // Same order as in the loop: deselect, then delete the last bitmap, which no later iteration
  // will free.
  dc.SelectObject(wxNullBitmap);
  delete surface;
}

BENCHMARK(BM_CreateFontHits)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UnorderedMapFind)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LabelOurs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LabelToolkit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UploadOurs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UploadToolkit)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // The display is queried only if initialisation returned 1. Both checks come before any
  // benchmark, because the fonts, bitmaps and DCs need a running toolkit.
  if (WxImplInitialize() != 1 || !WxImplHasGui()) {
    std::fprintf(stderr, "bench_toolkit needs an X display\n");
    return 1;
  }
  // The exit code is kept so that the layer can be shut down after the last benchmark, when their
  // local bitmaps and DCs are gone.
  const int code = orvbench::RunWithRatios(
      argc, argv,
      {
          {"CreateFont hit, 200 fonts", "BM_CreateFontHits", "BM_UnorderedMapFind",
           "std::unordered_map::find"},
          {"256x32 label fill, text and 24-bit download", "BM_LabelOurs", "BM_LabelToolkit",
           "toolkit drawing, ConvertToImage and memcpy"},
          {"256x256 16-bit upload", "BM_UploadOurs", "BM_UploadToolkit",
           "toolkit bitmap from a converted image"},
      });
  WxImplUninitialize();
  return code;
}
