// Models against plain references, single-threaded on both sides:
// - loading a 60,000-vertex, 100,000-triangle DirectX model written by
//   xwrite (read, merge, group, fill a mesh) against assimp importing the
//   same file with JoinIdenticalVertices and Triangulate;
// - loading the same geometry written as OpenFlight by fltwrite through the
//   OpenFlight reader against the DirectX load;
// - drawing that mesh through CMesh on the OpenGL world offscreen (screen
//   boxes and the draw) against plain glDrawElements of the same vertices in
//   16-bit index chunks with the same GL state, both ending in glFinish
//   (timed by the clock: the rasteriser works on threads of its own);
// - unpacking a 4 MiB model package against the LZRW3 unpacker plus write()
//   of the same entries.
// Each ratio comes from paired rounds (bench/support/PairedRounds.h).
#include <assimp/cimport.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/support/BenchRatio.h"
#include "bench/support/PairedRounds.h"
#include "engine/core/lzrw3/Lzrw3.h"
#include "engine/media/package/ModelPackage.h"
#include "engine/models/mesh/Mesh.h"
#include "engine/models/readers/flt/FLTParser.h"
#include "engine/models/readers/x/XParser.h"
#include "engine/objects/primitive/PrimObj.h"
#include "engine/render/world/OpenGLWorld.h"
#include "tests/support/gl/OffscreenWindow.h"
#include "tools/models/fltwrite/FltWriter.h"
#include "tools/models/package/PackageWriter.h"
#include "tools/models/xwrite/XWriter.h"
#include "tests/support/render/TestFrame.h"

namespace {

constexpr int kColumns = 200, kRows = 300;  // 60,000 vertices
// A row of 200 vertices carries 199 quads, so 50,000 quads fill rows 0 to 250 and part of row 251;
// the vertices from row 253 on belong to no face. The count must stay within 199 * 299 = 59,501,
// or the corner indices would run past the last vertex.
constexpr int kQuads = 50000;               // 100,000 triangles
constexpr int kMaterials = 4;

std::string Folder() {
  // Made at the first call and kept for the whole run. mkdtemp writes the final name over the X's,
  // so the pattern has to be a writable array and not a literal. main removes the folder after the
  // last pair.
  static const std::string folder = [] {
    char pattern[] = "/tmp/orv-bench-models-XXXXXX";
    if (!mkdtemp(pattern)) std::exit(1);
    return std::string(pattern);
  }();
  return folder;
}

// A wavy grid of quads in four material bands, with texture coordinates.
const std::string& ModelFile() {
  // Written at the first call only; later calls just return the path. LoadOurs and DrawScene open
  // grid.x by its name, so this must have run before them.
  static const std::string path = [] {
    tXScene s;
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kColumns; ++c) {
        s.vertices.push_back({c * 0.5 - 50, std::sin(c * 0.1) * std::cos(r * 0.07) * 3, -r * 0.5 - 10});
        s.uvs.push_back({c / double(kColumns - 1), r / double(kRows - 1)});
      }
    for (int q = 0; q < kQuads; ++q) {
      // Quads are counted 199 to a row because the last column starts none: quad 198 has its first
      // corner at vertex 198, quad 199 at row 1, column 0, which is vertex 200.
      const uint32_t r = uint32_t(q / (kColumns - 1)), c = uint32_t(q % (kColumns - 1));
      const uint32_t a = r * kColumns + c;
      // The corners go round the quad, along one row and back along the next; quad 0 is 0, 1, 201,
      // 200.
      s.faces.push_back({a, a + 1, a + 1 + kColumns, a + kColumns});
      // The multiplication comes before the integer division, which gives bands of 12,500 quads:
      // quad 12,499 gets material 0, quad 12,500 material 1 and quad 49,999 material 3.
      s.faceMaterials.push_back(uint32_t(q * kMaterials / kQuads));
    }
    for (int m = 0; m < kMaterials; ++m) {
      tXListEntry e;
      e.material.rgba[0] = float(m) / kMaterials;
      e.material.rgba[1] = 1 - float(m) / kMaterials;
      e.material.rgba[2] = 0.5f;
      s.materialList.push_back(e);
    }
    const std::string file = Folder() + "/grid.x";
    if (!WriteXFile(file, s)) std::exit(1);
    return file;
  }();
  return path;
}

// The same grid as OpenFlight: vertices with texture coordinates, one
// untextured face per quad (colour materials), in four groups.
const std::string& FltModelFile() {
  static const std::string path = [] {
    tFltScene s;
    // The second and third coordinates are swapped against grid.x: here the row runs along the
    // second and the wave is the third. The vertex order is the same, so the face indices below
    // match too.
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kColumns; ++c)
        FltAddVertex(&s, c * 0.5 - 50, -r * 0.5 - 10, std::sin(c * 0.1) * std::cos(r * 0.07) * 3,
                     float(c / double(kColumns - 1)), float(r / double(kRows - 1)));
    for (int q = 0; q < kQuads; ++q) {
      // A group item goes in ahead of its first face, at quads 0, 12,500, 25,000 and 37,500.
      if (q % (kQuads / kMaterials) == 0) s.items.push_back(FltSimple(tFltItem::kGroup));
      const uint32_t r = uint32_t(q / (kColumns - 1)), c = uint32_t(q % (kColumns - 1));
      const uint32_t a = r * kColumns + c;
      // Evaluated from left to right, so the division cuts to the band number 0 to 3 before the
      // last factor: quad 12,500 gives 1 * 4096, quad 49,999 gives 3 * 4096.
      s.items.push_back(FltFace({a, a + 1, a + 1 + kColumns, a + kColumns}, -1, uint16_t(q * kMaterials / kQuads * 4096)));
    }
    const std::string file = Folder() + "/grid.flt";
    if (!WriteFltFile(file, s)) std::exit(1);
    return file;
  }();
  return path;
}

// ---- Loading ----

// Without a graphics manager, as a reader fills a mesh before any frame.
void LoadOurs() {
  // Once the draw scene exists the global points at its world. It is saved here and put back at
  // the end, so a load sees null whichever benchmarks ran before it.
  CGraphicsManager* const drawing = g_pGraphicsManager;
  g_pGraphicsManager = nullptr;
  auto* reader = new CXParser(Folder().c_str(), "grid.x", nullptr);
  if (reader->LoadPath(1) != 0) std::exit(1);
  CMesh* mesh = reader->CreateNewMesh();
  if (mesh->InitMesh() != 0) std::exit(1);
  benchmark::DoNotOptimize(mesh->m_nTriangles);
  // The mesh goes before the reader that made it. Both are freed inside the timed call, as
  // LoadAssimp releases its scene inside its own.
  delete mesh;
  reader->Release();
  g_pGraphicsManager = drawing;
}

// The same steps as LoadOurs with the other reader, so the ratio of the two compares the readers.
// grid.flt must already have been written by FltModelFile.
void LoadFlt() {
  CGraphicsManager* const drawing = g_pGraphicsManager;
  g_pGraphicsManager = nullptr;
  auto* reader = new CFLTParser(Folder().c_str(), "grid.flt", nullptr);
  if (reader->LoadPath(1) != 0) std::exit(1);
  CMesh* mesh = reader->CreateNewMesh();
  if (mesh->InitMesh() != 0) std::exit(1);
  benchmark::DoNotOptimize(mesh->m_nTriangles);
  delete mesh;
  reader->Release();
  g_pGraphicsManager = drawing;
}

void LoadAssimp() {
  const aiScene* s = aiImportFile(ModelFile().c_str(), aiProcess_JoinIdenticalVertices | aiProcess_Triangulate);
  if (!s) std::exit(1);
  benchmark::DoNotOptimize(s->mMeshes[0]->mNumFaces);
  aiReleaseImport(s);
}

void BM_LoadX(benchmark::State& state) {
  // Called before the loop so that writing the model is not timed.
  ModelFile();
  for (auto _ : state) LoadOurs();
}
BENCHMARK(BM_LoadX)->Unit(benchmark::kMillisecond);

void BM_LoadFlt(benchmark::State& state) {
  FltModelFile();
  for (auto _ : state) LoadFlt();
}
BENCHMARK(BM_LoadFlt)->Unit(benchmark::kMillisecond);

void BM_AssimpImport(benchmark::State& state) {
  ModelFile();
  for (auto _ : state) LoadAssimp();
}
BENCHMARK(BM_AssimpImport)->Unit(benchmark::kMillisecond);

// ---- Drawing ----

constexpr int kSize = 256;

// The mesh, camera and world that both drawing sides share. The constructor works in order: the
// world is initialized on the window, then made the global manager, then given fog, planes and
// camera, and the mesh is loaded and added last.
struct DrawScene {
  DrawScene() : window(kSize, kSize) {
    init.window = window.Info();
    init.stretchX = init.stretchY = 1;
    if (world.Initialize(&init, 0, 0, 0, 0, 0) != 0) {
      std::fprintf(stderr, "bench_models: no OpenGL world\n");
      std::exit(1);
    }
    g_pGraphicsManager = &world;
    world.m_PolygonalEngine = 1;
    // The fog starts at 1e7, far beyond the far plane at 1000, so it leaves the picture alone.
    world.m_BaseFogStart = 1e7, world.m_BaseFogEnd = 2e7;
    world.UpdateFog();
    world.m_NearPlane = 1, world.m_FarPlane = 1000;
    _MPTVIEWPOINT vp{};
    vp.height = 150;
    // A quarter turn about the x axis.
    const double down[9] = {1, 0, 0, 0, 0, 1, 0, -1, 0};
    world.MoveInWorld(&vp, down);
    world.SetProjection();
    prims.m_pRenderDevice = world.m_pRenderDevice;
    ModelFile();
    reader = new CXParser(Folder().c_str(), "grid.x", nullptr);
    if (reader->LoadPath(1) != 0) std::exit(1);
    mesh = reader->CreateNewMesh();
    if (mesh->InitMesh() != 0) std::exit(1);
    prims.AddPrimitive(mesh, 1);
  }
  // The primitives are removed before their reader is released. The globals are reset here because
  // the members, world among them, are destroyed only after this body.
  ~DrawScene() {
    prims.RemoveAllPrimitives();
    reader->Release();
    ResetGraphicsManagerGlobals();
  }

  // Declared before world, so it is made first and destroyed after it.
  OffscreenWindow window;
  _LomixInit init;
  COpenGLWorld world;
  PrimObj prims{1};
  CXParser* reader = nullptr;
  CMesh* mesh = nullptr;
};

DrawScene& Scene() {
  static DrawScene scene;
  return scene;
}

void DrawOurs() {
  DrawScene& scene = Scene();
  g_pGraphicsManager = &scene.world;
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  scene.prims.CalculateScreenBox(orvtest::FrameFor(scene.world, scene.prims));
  scene.prims.DrawPrimitives(orvtest::FrameFor(scene.world, scene.prims));
  glFinish();
}

// The same merged vertices, camera-relative, with the groups' colours, drawn
// with glDrawElements in chunks of 16-bit indices.
struct PlainElements {
  // Building this needs the scene and draws it once, because Draw sets up no GL state beyond the
  // array pointers.
  PlainElements() {
    DrawScene& scene = Scene();
    scene.prims.DrawPrimitives(orvtest::FrameFor(scene.world, scene.prims));  // the manager's GL state
    scene.world.m_pRenderDevice->DisableCullMode();
    scene.world.RestoreMatrices();
    const CMesh* m = scene.mesh;
    vertices.resize(size_t(m->m_nVertices));
    for (int i = 0; i < m->m_nVertices; ++i) {
      const double* v = m->m_pVertices + 3 * i;
      tRenderVertex& w = vertices[size_t(i)];
      w.x = float(v[0] + m->m_dPosition[0] - scene.world.m_CamPos[0]);
      w.y = float(v[1] + m->m_dPosition[1] - scene.world.m_CamPos[1]);
      // The mesh's z is negated before the camera is subtracted: with the mesh and camera at 0, a
      // vertex at z = -10 is drawn at 10. The sums are taken in double and narrowed to float last.
      w.z = float(-(v[2] + m->m_dPosition[2]) - scene.world.m_CamPos[2]);
      // One colour and zero texture coordinates for every vertex, whatever its material.
      ColourToBytes(0xFF808080u, w.colour);
      w.u = w.v = 0;
    }
    // Held in 16 bits, which is enough for the grid's 60,000 vertices; indices above 65,535 would
    // wrap round.
    indices.assign(m->m_pTriangles, m->m_pTriangles + 3 * m->m_nTriangles);
  }
  // Relies on the enabled arrays, matrices and culling already in force. The pointers go straight
  // into the vectors, which must stay unchanged while GL reads them.
  void Draw() const {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const GLsizei stride = sizeof(tRenderVertex);
    glVertexPointer(3, GL_FLOAT, stride, &vertices[0].x);
    glColorPointer(4, GL_UNSIGNED_BYTE, stride, vertices[0].colour);
    glTexCoordPointer(2, GL_FLOAT, stride, &vertices[0].u);
    // A multiple of three, so no triangle is split between two calls. The 300,000 indices of
    // 100,000 triangles take seven calls: six of 49,152 and a last one of 5,088.
    constexpr size_t kChunk = 3 * 16384;
    for (size_t at = 0; at < indices.size(); at += kChunk) {
      const size_t n = std::min(kChunk, indices.size() - at);
      glDrawElements(GL_TRIANGLES, GLsizei(n), GL_UNSIGNED_SHORT, indices.data() + at);
    }
    glFinish();
  }
  std::vector<tRenderVertex> vertices;
  std::vector<uint16_t> indices;
};

const PlainElements& Plain() {
  // The constructor calls Scene(), so the scene is complete before this object is and is destroyed
  // after it.
  static const PlainElements plain;
  return plain;
}

void BM_MeshDraw(benchmark::State& state) {
  Scene();
  for (auto _ : state) DrawOurs();
}
BENCHMARK(BM_MeshDraw)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainDrawElements(benchmark::State& state) {
  const PlainElements& plain = Plain();
  for (auto _ : state) plain.Draw();
}
BENCHMARK(BM_PlainDrawElements)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- Unpacking ----

constexpr int kEntries = 16;
constexpr size_t kEntryBytes = 256 * 1024;  // 4 MiB in all

// Text-like entries (a model file's numbers) that pack about 2:1.
const std::string& PackageFile() {
  static const std::string path = [] {
    // A fixed seed, so each run packs the same bytes.
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> digit(0, 9);
    std::vector<tPackageEntry> entries;
    for (int e = 0; e < kEntries; ++e) {
      tPackageEntry entry;
      entry.name = (e % 4 == 0 ? "tex/part" : "part") + std::to_string(e) + ".bin";
      while (entry.data.size() < kEntryBytes) {
        const std::string n = "1." + std::to_string(digit(rng)) + std::to_string(digit(rng)) + "0000, ";
        entry.data.insert(entry.data.end(), n.begin(), n.end());
      }
      // Each piece is 10 characters, so the loop stops at 262,150 bytes and this cuts the last 6.
      entry.data.resize(kEntryBytes);
      entries.push_back(std::move(entry));
    }
    const std::string file = Folder() + "/pack.xpc";
    if (!WriteModelPackage(file, entries)) std::exit(1);
    return file;
  }();
  return path;
}

void UnpackOurs() {
  // A folder apart from UnpackPlain's, so neither side overwrites the other's files; repeated
  // calls write over their own.
  const std::string out = Folder() + "/ours";
  std::filesystem::create_directories(out);
  if (UnCompressAllFiles(out.c_str(), PackageFile().c_str(), nullptr) != 0) std::exit(1);
}

// Lowest byte first: 01 02 00 00 gives 513. The top byte is cast before its shift because 128 or
// more shifted by 24 would not fit an int.
uint32_t Le32(const unsigned char* b) { return b[0] | b[1] << 8 | b[2] << 16 | uint32_t(b[3]) << 24; }

// The same file read whole, each entry unpacked by LZRW3 and written.
void UnpackPlain() {
  const std::string out = Folder() + "/plain";
  std::filesystem::create_directories(out + "/tex");
  FILE* f = std::fopen(PackageFile().c_str(), "rb");
  std::vector<unsigned char> bytes(std::filesystem::file_size(PackageFile()));
  if (!f || std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) std::exit(1);
  std::fclose(f);
  // L is the length of the name block, which starts at offset 8; the packed entries follow it. Two
  // cursors then move side by side, name through the names and at through the entries.
  const uint32_t L = Le32(&bytes[4]);
  size_t at = 8, name = 8;
  at += L;
  // Static, so the buffers are allocated once and not in each timed call. plain holds exactly one
  // entry of kEntryBytes, the size PackageFile gives them all.
  static std::vector<BYTE> work(LZRW3_WORK_SIZE);
  static std::vector<BYTE> plain(kEntryBytes);
  for (int e = 0; e < kEntries; ++e) {
    const std::string entry(reinterpret_cast<const char*>(&bytes[name]));
    // The names end in a zero byte, which is stepped over too: "tex/part0.bin" moves the cursor by
    // 14.
    name += entry.size() + 1;
    // Each entry starts with its packed and its unpacked length, 8 bytes together, followed by P
    // packed bytes.
    const uint32_t P = Le32(&bytes[at]), U = Le32(&bytes[at + 4]);
    at += 8;
    ULONG_PTR length = U;
    compress_(COMPRESS_ACTION_DECOMPRESS, work.data(), &bytes[at], P, plain.data(), &length);
    at += P;
    const int fd = ::open((out + "/" + entry).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || ::write(fd, plain.data(), length) != ssize_t(length)) std::exit(1);
    ::close(fd);
  }
}

void BM_UnpackPackage(benchmark::State& state) {
  PackageFile();
  for (auto _ : state) UnpackOurs();
  // Counts unpacked bytes, as BM_Lzrw3AndWrite does, so the two rates compare directly.
  state.SetBytesProcessed(state.iterations() * int64_t(kEntries * kEntryBytes));
}
BENCHMARK(BM_UnpackPackage)->Unit(benchmark::kMillisecond);

void BM_Lzrw3AndWrite(benchmark::State& state) {
  PackageFile();
  for (auto _ : state) UnpackPlain();
  state.SetBytesProcessed(state.iterations() * int64_t(kEntries * kEntryBytes));
}
BENCHMARK(BM_Lzrw3AndWrite)->Unit(benchmark::kMillisecond);

void PrintPaired(const char* what, const char* reference, void (*ours)(), void (*ref)(), int rounds) {
  // One untimed call of each side first, so that files, scenes and buffers made at first use stay
  // out of the rounds.
  ours();
  ref();
  // The batch size is found from ours alone and used for both sides, so the ratio of two batch
  // times is also the ratio per call.
  const int batches = orvbench::CallsFor(ours, 0.05, 64);
  auto timed = [batches](void (*f)()) {
    return orvbench::Seconds([&] {
      for (int b = 0; b < batches; ++b) f();
    });
  };
  orvbench::PairedRounds paired;
  paired.Run(rounds, {[&](int) { return timed(ours); }, [&](int) { return timed(ref); }});
  orvbench::PrintRatio(what, reference, paired.MedianRatio(0, 1));
}

}  // namespace

int main(int argc, char** argv) {
  // As the other drawing benchmarks: Mesa's large per-frame blocks are not
  // handed back to the system after every frame.
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  // No ratio pairs are passed: this run gives the table, and the ratios come from the paired
  // rounds below.
  const int rc = orvbench::RunWithRatios(argc, argv, {});
  if (rc != 0) return rc;
  PrintPaired("x load", "assimp", &LoadOurs, &LoadAssimp, 15);
  FltModelFile();
  PrintPaired("flt load", "x load", &LoadFlt, &LoadOurs, 15);
  // The scene and the plain vertices are built before the pair that draws them.
  Scene();
  Plain();
  PrintPaired("mesh draw", "glDrawElements", &DrawOurs, [] { Plain().Draw(); }, 21);
  PrintPaired("unpack", "lzrw3+write", &UnpackOurs, &UnpackPlain, 21);
  // Only after the last pair, since the loads and the unpacking read their files from this folder
  // in each round.
  std::filesystem::remove_all(Folder());
  return 0;
}
