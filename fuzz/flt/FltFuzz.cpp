// Reads the input as an OpenFlight model from memory and, when it parses,
// orders its triangles and fills a mesh from it (no device), so that every
// vertex, index and material the reader accepted is used; then lists the
// textures of the same bytes.
#include <cstddef>
#include <cstdint>

#include "engine/models/mesh/Mesh.h"
#include "engine/models/readers/flt/FLTParser.h"

namespace {

void CountTexture(const char* full, const char* name, int, void* data) {
  if (full && name) ++*static_cast<int*>(data);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto* parser = new CFLTParser("/nonexistent", "fuzz.flt", nullptr);
  if (parser->ParseBytes(data, size)) {
    parser->SortTextures();
    CMesh mesh(parser);
    mesh.InitMesh();
  }
  parser->Release();
  int textures = 0;
  GetFLTTexturesFromBytes(data, size, "/nonexistent/", &CountTexture, &textures);
  return 0;
}
