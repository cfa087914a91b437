#include "engine/models/mesh/GeoTextureImage.h"

#include "engine/models/loadable/LomixTypesManager.h"
#include "engine/models/mesh/MeshParser.h"
#include "engine/models/texture/LomixTexture.h"
#include "engine/models/types/Anim3DType.h"
#include "engine/objects/geotexture/DualTexture.h"

namespace {

CLomixTypesManager* g_registry = nullptr;
// Counts installations: an image of an earlier registry, which is gone, lets
// go of the wrapper only. Its composite was unlisted by that registry and
// releases its members through it, so it cannot be freed safely any more.
unsigned g_generation = 0;

class CGeoTextureImage : public IGeoTextureImage {
 public:
  CGeoTextureImage(CLomixTypesManager* registry, CLomixLoadable* composite)
      : m_pRegistry(registry), m_pComposite(composite), m_nGeneration(g_generation) {}

  const char* GetFileName() const override { return Named()->GetFileName(); }
  const char* GetFolderName() const override { return Named()->GetFolder(); }
  bool IsReady() const override { return m_pComposite->GetLoadState() == LOAD_STATE_READY; }
  ITexelSurfaces* GetTexture() override { return FirstTexture(); }
  void GetSize(int* drawnWidth, int* drawnHeight, int* fullWidth, int* fullHeight) const override {
    *drawnWidth = *drawnHeight = *fullWidth = *fullHeight = 0;
    const CLomixTexture* texture = FirstTexture();
    if (texture == nullptr) return;
    double width = 0, height = 0;
    texture->GetUV(0, 0, nullptr, nullptr, nullptr, nullptr, &width, &height);
    *drawnWidth = static_cast<int>(width), *drawnHeight = static_cast<int>(height);
    *fullWidth = texture->m_nWidth, *fullHeight = texture->m_nHeight;
  }
  void Release() override {
    if (m_nGeneration == g_generation) m_pRegistry->Release(m_pComposite);
    delete this;
  }
  const void* GetSource() const override { return m_pComposite; }

 private:
  ~CGeoTextureImage() override = default;

  // The frame holds the file's names; the composite around it has none.
  const CLomixLoadable* Named() const {
    const auto* composite = dynamic_cast<const Anim3DType*>(m_pComposite);
    const CLomixLoadable* frame = composite != nullptr ? composite->Member(0) : nullptr;
    return frame != nullptr ? frame : m_pComposite;
  }
  CLomixTexture* FirstTexture() const {
    const auto* composite = dynamic_cast<const Anim3DType*>(m_pComposite);
    return composite != nullptr ? composite->Texture(0) : nullptr;
  }

  CLomixTypesManager* m_pRegistry;
  CLomixLoadable* m_pComposite;  // one reference
  unsigned m_nGeneration;
};

IGeoTextureImage* LoadGeoTextureImage(const char* fileName) {
  if (g_registry == nullptr || fileName == nullptr || *fileName == 0) return nullptr;
  CLomixLoadable* composite = CMeshParser::LoadBmp(g_registry, fileName);
  return composite != nullptr ? new CGeoTextureImage(g_registry, composite) : nullptr;
}

}  // namespace

void InstallGeoTextureImages(CLomixTypesManager* registry) {
  g_registry = registry;
  ++g_generation;
  SetGeoTextureImageLoader(registry != nullptr ? &LoadGeoTextureImage : nullptr);
}

IGeoTextureImage* WrapGeoTextureImage(CLomixTypesManager* registry, CLomixLoadable* composite) {
  return registry != nullptr && composite != nullptr ? new CGeoTextureImage(registry, composite) : nullptr;
}
