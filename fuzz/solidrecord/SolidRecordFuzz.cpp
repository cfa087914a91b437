// Fuzz target of the solid shapes' records: the first byte picks the kind
// (its digit 0 to 4, box, pyramid, cylinder, sphere, cone; other bytes
// modulo 5) and the whole input is the record, the kind digit being its
// first item. A record may throw only the record reader's error text. The
// solid loads and draws into an entry table that keeps the mesh instead of
// making an engine object: every mesh must keep its indices within its
// vertices and within 16 bits, and an ellipsoid's must have exactly the
// counts its vertex count and style give. The regular
// solids' records are then written, read by a second solid and written
// again, and from there on the whole record must not change.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/base/bridge/LomixEntries.h"
#include "app/base/project/Profile.h"
#include "app/base/shared/Messages.h"
#include "app/objects/identity/SerialNum.h"
#include "app/objects/seams/ObjectTreeServices.h"
#include "app/objects/seams/ShapeServices.h"
#include "app/primitives/solids/EllipsoidMesh.h"
#include "app/primitives/solids/Reg3D.h"
#include "app/primitives/solids/SolidShapes.h"
#include "app/primitives/solids/Sphere.h"
#include "fuzz/ShapeRecordFuzz.h"
#include "wximpl/string/String.h"

namespace {

class Tree : public IObjectTreeServices {
 public:
  bool HasTree() override { return true; }
};

struct tMesh {
  int meshes = 0;
  int vertices = 0, triangles = 0, lines = 0;
};
tMesh g_mesh;

void Fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

// Checks the mesh and refuses it, as an engine without a world would.
int CheckMesh(void**, int n, double*, int triangleCount, unsigned short* triangles, int lineCount,
              unsigned short* lines) {
  ++g_mesh.meshes;
  g_mesh.vertices = n;
  g_mesh.triangles = triangleCount;
  g_mesh.lines = lineCount;
  if (n < 1 || n > 65536) Fail("vertex count beyond 16-bit indices");
  if (triangleCount < 0 || triangleCount % 3 != 0 || lineCount < 0 || lineCount % 2 != 0) Fail("index counts");
  for (int i = 0; i < triangleCount; ++i)
    if (triangles[i] >= n) Fail("triangle index beyond the vertices");
  for (int i = 0; i < lineCount; ++i)
    if (lines[i] >= n) Fail("line index beyond the vertices");
  return 20017;
}

const tLomixEntries& Entries() {
  static const tLomixEntries table = [] {
    tLomixEntries t = LomixEngineEntries();
    t.PrimitiveAddIndexedVector = &CheckMesh;
    return t;
  }();
  return table;
}

std::unique_ptr<CMoveable2> Make(int kind) { return std::unique_ptr<CMoveable2>(CreateShape(2000, kind, 1)); }

void CheckEllipsoid(CMoveable2* solid) {
  auto* sphere = dynamic_cast<CPrimitive2Sphere*>(solid);
  if (!sphere || g_mesh.meshes == 0) return;
  const tEllipsoidSizes s = EllipsoidSizes(sphere->m_nNumOfSegments, sphere->m_nStyle);
  if (s.meridians < 4) Fail("a loaded sphere with fewer than four meridians");
  if (g_mesh.vertices != s.vertices || g_mesh.triangles != s.triangleIndices || g_mesh.lines != s.lineIndices)
    Fail("ellipsoid mesh counts");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  CSuppressMessages::m_bSuppressMessages = 1;
  static Tree tree;
  InstallObjectTreeServices(&tree);
  SetLomixEntries(&Entries());
  RegisterSolidShapes();
  const int kind = static_cast<uint8_t>(data[0] - '0') % 5;
  const std::string text(reinterpret_cast<const char*>(data), size);
  {
    g_mesh = tMesh{};
    auto first = Make(kind);
    int loaded = 0;
    try {
      loaded = first->Load(CString(text.c_str()));
    } catch (const CProfileError&) {
      loaded = 0;
    }
    if (loaded) {
      CheckEllipsoid(first.get());
      if (dynamic_cast<CPrimitive2Reg3D*>(first.get()))
        orvfuzz::CheckRecordRoundTrip(*first, [&] { return Make(kind).release(); });
    }
  }
  ResetShapeCreators();
  SetLomixEntries(nullptr);
  CSerialNum::ResetForTests();
  InstallObjectTreeServices(nullptr);
  return 0;
}
