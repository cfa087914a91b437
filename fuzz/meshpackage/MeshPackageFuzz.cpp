// A model package made from the input, loaded to a mesh as the viewer loads
// a model link: unpacked into a temporary folder, the model read, its
// textures loaded through the types registry. The first byte chooses the
// road: bit 0 an OpenFlight model (else DirectX), bit 1 the rest of the
// input is the package file itself, bit 2 the entries are stored rather than
// packed. Otherwise the rest is the model file, and after a line "@@TEX@@"
// the bytes of the one texture, packed as "t.png", "t.jpg" and "tex/t.bmp".
// Whatever the input, the load ends (a mesh or a refusal), the temporary
// folder is removed, releasing the model leaves no model nor texture in the
// registry, and nothing appears beside the package.
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/lomix/LomixGlobals.h"
#include "engine/models/loadable/LomixTypesManager.h"
#include "engine/models/mesh/LoadMeshBuilder.h"
#include "engine/models/mesh/MeshParser.h"
#include "engine/models/types/FrameType.h"
#include "engine/world/LoadableMakers.h"
#include "fuzz/FuzzTemp.h"
#include "tests/support/render/NullGraphicsManager.h"
#include "tools/models/package/PackageWriter.h"
#include "wximpl/file/Folders.h"

namespace {

constexpr std::string_view kTextureMark = "\n@@TEX@@\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (8u << 20)) return 0;
  static orvtest::CNullGraphicsManager* gm = [] {
    auto* m = new orvtest::CNullGraphicsManager;
    g_pGraphicsManager = m;
    return m;
  }();
  (void)gm;
  const std::string root = FuzzTempFolder() + "/run";
  WxDeleteDirectoryWithFiles(root.c_str(), 1);
  const std::string models = root + "/models", tmp = root + "/tmp";
  for (const std::string& f : {root, models, tmp}) mkdir(f.c_str(), 0700);
  ::setenv("TMPDIR", tmp.c_str(), 1);
  char base[4096];
  if (GetTempPath(sizeof base, base) <= 0) std::abort();
  const std::string tempBase = base;
  ResetLomixGlobals();

  const uint8_t flags = data[0];
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string package = models + "/m.xpc";
  if (flags & 2) {
    if (FILE* f = std::fopen(package.c_str(), "wb")) {
      std::fwrite(rest.data(), 1, rest.size(), f);
      std::fclose(f);
    }
  } else {
    const size_t mark = rest.find(kTextureMark);
    const std::string_view model = rest.substr(0, mark);
    const std::string_view texture =
        mark == std::string_view::npos ? std::string_view() : rest.substr(mark + kTextureMark.size());
    const bool packed = !(flags & 4);
    const std::vector<unsigned char> tex(texture.begin(), texture.end());
    const std::vector<tPackageEntry> entries = {
        {"t.png", tex, packed},
        {"t.jpg", tex, packed},
        {"tex/t.bmp", tex, packed},
        {(flags & 1) ? "m.flt" : "m.x", std::vector<unsigned char>(model.begin(), model.end()), packed}};
    if (!WriteModelPackage(package, entries)) std::abort();
  }

  {
    CLomixTypesManager registry;
    InstallLoadableMakers(registry);
    CMeshParser* mesh = LoadMeshBuilder(&registry, models.c_str(), "m.xpc");
    if (mesh) {
      // A mesh that loaded holds whole triangles.
      if (mesh->m_nIndices < 0 || mesh->m_nIndices % 3 != 0) std::abort();
      registry.Release(mesh);
    }
    if (registry.CountOf(LOADABLE_MODEL) != 0 || registry.CountOf(LOADABLE_FRAME) != 0) std::abort();
  }
  // The unpacked files live for the load only, and land nowhere else.
  if (FuzzFolderNames(models) != std::set<std::string>{"m.xpc"}) std::abort();
  if (!FuzzFolderNames(tempBase).empty()) std::abort();  // a temporary folder left behind
  if (FuzzFolderNames(root) != std::set<std::string>{"models", "tmp"}) std::abort();
  WxDeleteDirectoryWithFiles(root.c_str(), 1);
  return 0;
}
