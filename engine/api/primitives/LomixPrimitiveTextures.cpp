/*
 * Gives primitives their textures, either from a geo-referenced source or from a picture composed
 * of a label's parts, and reads geo-texture data back. The label entry builds image, text and
 * border types through the registry installed with LomixPrimitiveSetMeshTypes, joins them into one
 * composite and wraps that for the primitive. It therefore needs the registry in place, even when
 * only the size is asked for. A geo-texture that fails leaves its reason in the shared
 * g_LomixError buffer.
 */
#include "engine/api/primitives/LomixPrimitiveTextures.h"

#include <cstdio>

#include "engine/api/primitives/LomixPrimitiveMesh.h"
#include "engine/core/lomix/LomixGlobals.h"
#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/models/loadable/LomixTypesManager.h"
#include "engine/models/mesh/GeoTextureImage.h"
#include "engine/models/types/Anim3DType.h"
#include "engine/models/types/BorderType.h"
#include "engine/models/types/FrameType.h"
#include "engine/models/types/TextType.h"
#include "engine/api/primitives/LomixPrimitiveHandle.h"
#include "engine/objects/rasterpool/PlugFiltersManager.h"
#include "wximpl/sync/LomixList.h"

namespace {

// A texture from a picture: a plain texture, not geo-referenced.
constexpr int kPlainTexture = 3;

}  // namespace

int LomixPrimitiveSetGeoTexture(void* handle, LomixFaceMaterial* material, int kind, char* sourceGroup,
                                char* sourceSystem, char* sourceDatum, char* sourceUnit, char* destinationGroup,
                                char* destinationSystem, char* destinationDatum, char* destinationUnit,
                                int projection, int* plugNumber, char** plugName) {
  CPrimitive* p = LomixPrimitiveFromHandle(handle);
  if (p == nullptr) return LOMIX_INSTANCE_IS_NULL;
  // The order matters: the four source texts come first and their destination counterparts follow
  // at index + 4, so texts[1] and texts[5] are the two systems.
  const char* const texts[8] = {sourceGroup,      sourceSystem,      sourceDatum,      sourceUnit,
                                destinationGroup, destinationSystem, destinationDatum, destinationUnit};
  if (p->SetGeoTexture(material, kind, texts, projection, plugNumber, plugName) == 0) return 0;
  // The plug-in holder's reason, as the text of the code returned.
  std::snprintf(g_LomixError, sizeof g_LomixError, "%s", GetLomixD3DError().c_str());
  // The reason is cut to the buffer's size, and "%s" keeps percent signs in it literal. A
  // successful call does not touch the buffer, so its text belongs to this call only when this
  // code is returned.
  return LOMIX_ERR_GEO_TEXTURE;
}

int LomixPrimitiveGetTextureGeoInfo(void* handle, int* geo, double* left, double* top, double* right,
                                    double* bottom, char** name) {
  CPrimitive* p = LomixPrimitiveFromHandle(handle);
  // The flag and the four edges are all required; only name may be left out.
  if (p == nullptr || geo == nullptr || left == nullptr || top == nullptr || right == nullptr || bottom == nullptr)
    return LOMIX_INSTANCE_IS_NULL;
  const char* source = nullptr;
  p->GetTextureGeoInfo(geo, left, top, right, bottom, &source);
  // The pointer is passed on without a copy. The cast only fits the interface's char**, so the
  // caller should treat the text as read-only.
  if (name != nullptr) *name = const_cast<char*>(source);
  return 0;
}

int LomixPrimitiveGetGeoTexturePlug(void* handle, void** shell, int* levels) {
  CPrimitive* p = LomixPrimitiveFromHandle(handle);
  if (p == nullptr) return LOMIX_INSTANCE_IS_NULL;
  int count = 0;
  CPlugShell* copy = p->GetGeoTexturePlug(&count);
  // A null copy is still written and the call still answers 0, so callers must test *shell;
  // *levels then keeps its old value.
  if (shell != nullptr) *shell = copy;
  if (levels != nullptr && copy != nullptr) *levels = count;
  return 0;
}

const char* LomixPrimitiveGetTextureGeoFilters(int kind) { return GetPlugFilters(kind); }

int LomixPrimitiveSetTextureFromLabel(void* handle, LomixFaceMaterial* material, _LomixLabel* label,
                                      LomixLabelFrame* frame, int* width, int* height) {
  if (label == nullptr) return LOMIX_INSTANCE_IS_NULL;
  // Only a null handle asks for the size alone: a handle that names no live
  // primitive is refused before anything is built.
  CPrimitive* p = handle != nullptr ? LomixPrimitiveFromHandle(handle) : nullptr;
  if (handle != nullptr && p == nullptr) return LOMIX_INSTANCE_IS_NULL;
  CLomixTypesManager* registry = LomixPrimitiveMeshTypes();
  // All types below are created and released through the registry, so without one the call ends
  // before it holds anything.
  if (registry == nullptr) return LOMIX_COULD_NOT_LOAD_ANIM;
  // The members, each with one reference that the composite takes over.
  CLomixList members;
  // Kept apart from the list because, until the composite takes the members over, a failure has to
  // release the image by hand.
  CLomixLoadable* image = nullptr;
  if (label->imagePath != nullptr && label->imagePath[0] != '\0') {
    image = registry->CreateType(label->imagePath, LOADABLE_FRAME);
    members.AddElement(image);
  }
  CLomixLoadable* made = registry->CreateType(label, LOADABLE_TEXT, 1);
  auto* text = dynamic_cast<CTextType*>(made);
  // A type of another class also fails the cast. It is released through made, because text is null
  // by then; the composite below is handled in the same way.
  if (text == nullptr) {
    if (made != nullptr) registry->Release(made);
    if (image != nullptr) registry->Release(image);
    return LOMIX_COULD_NOT_LOAD_ANIM;
  }
  // Members are listed as image, text, border, and an absent one leaves no gap: without an image
  // the text comes first.
  members.AddElement(text);
  if (frame != nullptr && frame->image != nullptr)
    members.AddElement(registry->CreateBorderType(frame->image, frame->frameIndex, LOADABLE_BORDER));
  made = registry->CreateComplexType(&members, LOADABLE_COMPOSITE);
  auto* composite = dynamic_cast<Anim3DType*>(made);
  if (composite == nullptr) {
    if (made != nullptr) registry->Release(made);
    return LOMIX_COULD_NOT_LOAD_ANIM;
  }
  // The size is the composite's own, which is why a call for the size alone builds everything too.
  // Width and height may each be left out.
  if (width != nullptr) *width = composite->FrameWidth();
  if (height != nullptr) *height = composite->FrameHeight();
  composite->SetScale(1, 1, 1);
  composite->SetTextParam(text);
  if (p == nullptr) {
    // Only the size was wanted.
    registry->Release(composite);
    return 0;
  }
  // The picture needs no coordinate systems or projection, hence the nulls and zeros. The 0
  // returned next says that the composite was built and handed over, no more.
  p->SetTexture2(material, WrapGeoTextureImage(registry, composite), 0, kPlainTexture, nullptr, 0, nullptr, nullptr);
  return 0;
}
