#include "engine/models/mesh/GeoTextureImage.h"

#include <string>

#include "engine/models/loadable/LomixTypesManager.h"
#include "engine/models/mesh/MeshParser.h"
#include "engine/models/texture/LomixTexture.h"
#include "engine/models/types/Anim3DType.h"
#include "engine/objects/geotexture/DualTexture.h"

namespace {

CLomixTypesManager* g_registry = nullptr;

// A composite image as a primitive's texture image. Every image is listed
// while it holds its composite; when the world ends (the loader is removed
// or replaced) the listed images hand their composites back to the registry
// at once, while the registry and the device's texture manager still live,
// and keep only their names. The primitives that still hold such an image
// release it later without touching either.
class CGeoTextureImage : public IGeoTextureImage {
 public:
  CGeoTextureImage(CLomixTypesManager* registry, CLomixLoadable* composite)
      : m_pRegistry(registry), m_pComposite(composite) {
    m_pNext = s_pFirst;
    if (m_pNext != nullptr) m_pNext->m_pPrevious = this;
    s_pFirst = this;
  }

  const char* GetFileName() const override {
    const CLomixLoadable* named = Named();
    return named != nullptr ? named->GetFileName() : m_szFileName.c_str();
  }
  const char* GetFolderName() const override {
    const CLomixLoadable* named = Named();
    return named != nullptr ? named->GetFolder() : m_szFolderName.c_str();
  }
  bool IsReady() const override {
    return m_pComposite != nullptr && m_pComposite->GetLoadState() == LOAD_STATE_READY;
  }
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
    LetGo();
    delete this;
  }
  const void* GetSource() const override { return m_pComposite; }

  // Hands every listed image's composite back to its registry.
  static void LetAllGo() {
    while (s_pFirst != nullptr) s_pFirst->LetGo();
  }

 private:
  ~CGeoTextureImage() override = default;

  // Releases the composite through the registry, keeping the names, and
  // leaves the list; nothing when already done.
  void LetGo() {
    if (m_pComposite == nullptr) return;
    if (const CLomixLoadable* named = Named()) {
      m_szFileName = named->GetFileName() != nullptr ? named->GetFileName() : "";
      m_szFolderName = named->GetFolder() != nullptr ? named->GetFolder() : "";
    }
    m_pRegistry->Release(m_pComposite);
    m_pComposite = nullptr;
    if (m_pPrevious != nullptr) m_pPrevious->m_pNext = m_pNext;
    else s_pFirst = m_pNext;
    if (m_pNext != nullptr) m_pNext->m_pPrevious = m_pPrevious;
    m_pPrevious = m_pNext = nullptr;
  }

  // The frame holds the file's names; the composite around it has none.
  const CLomixLoadable* Named() const {
    if (m_pComposite == nullptr) return nullptr;
    const auto* composite = dynamic_cast<const Anim3DType*>(m_pComposite);
    const CLomixLoadable* frame = composite != nullptr ? composite->Member(0) : nullptr;
    return frame != nullptr ? frame : m_pComposite;
  }
  CLomixTexture* FirstTexture() const {
    const auto* composite = dynamic_cast<const Anim3DType*>(m_pComposite);
    return composite != nullptr ? composite->Texture(0) : nullptr;
  }

  static CGeoTextureImage* s_pFirst;  // the images still holding a composite
  CGeoTextureImage* m_pPrevious = nullptr;
  CGeoTextureImage* m_pNext = nullptr;

  CLomixTypesManager* m_pRegistry;
  CLomixLoadable* m_pComposite;  // one reference; null once let go
  std::string m_szFileName, m_szFolderName;  // kept when the composite is let go
};

CGeoTextureImage* CGeoTextureImage::s_pFirst = nullptr;

IGeoTextureImage* LoadGeoTextureImage(const char* fileName) {
  if (g_registry == nullptr || fileName == nullptr || *fileName == 0) return nullptr;
  CLomixLoadable* composite = CMeshParser::LoadBmp(g_registry, fileName);
  return composite != nullptr ? new CGeoTextureImage(g_registry, composite) : nullptr;
}

}  // namespace

void InstallGeoTextureImages(CLomixTypesManager* registry) {
  CGeoTextureImage::LetAllGo();
  g_registry = registry;
  SetGeoTextureImageLoader(registry != nullptr ? &LoadGeoTextureImage : nullptr);
}

IGeoTextureImage* WrapGeoTextureImage(CLomixTypesManager* registry, CLomixLoadable* composite) {
  return registry != nullptr && composite != nullptr ? new CGeoTextureImage(registry, composite) : nullptr;
}
