// Reads the input as a binary DirectX model from memory and, when it parses,
// orders its triangles and fills a mesh from it (no device), so that every
// count, index and material the reader accepted is used.
#include <cstddef>
#include <cstdint>

#include "engine/models/mesh/Mesh.h"
#include "engine/models/readers/x/XParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto* parser = new CXParser("/nonexistent", "fuzz.x", nullptr);
  if (parser->ParseBytes(data, size)) {
    parser->SortTextures();
    CMesh mesh(parser);
    mesh.InitMesh();
  }
  parser->Release();
  return 0;
}
