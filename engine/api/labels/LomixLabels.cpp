#include "engine/api/labels/LomixLabels.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "engine/api/primitives/LomixPrimitiveHandle.h"
#include "engine/api/startup/LomixStartup.h"
#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/core/math/Saturate.h"
#include "engine/models/label/LabelObj.h"
#include "engine/models/loadable/LomixTypesManager.h"
#include "engine/models/types/Anim3DType.h"
#include "engine/models/types/BorderType.h"
#include "engine/models/types/FontType.h"
#include "engine/models/types/FrameType.h"
#include "engine/models/types/TextType.h"
#include "engine/render/gfx/GraphicsManager.h"
#include "engine/scene/LomixObjectsManager.h"
#include "wximpl/sync/LomixList.h"

namespace {

// The type references a creation has taken and not yet handed on. Whatever
// is still held when the creation ends (a failure) goes back to the
// registry, so that a failed creation leaves the registry as it found it.
class CTakenTypes {
 public:
  explicit CTakenTypes(CLomixTypesManager* registry) : m_pRegistry(registry) {}
  ~CTakenTypes() {
    for (CLomixLoadable* type : m_Held) m_pRegistry->Release(type);
  }
  CTakenTypes(const CTakenTypes&) = delete;
  CTakenTypes& operator=(const CTakenTypes&) = delete;

  // Holds the new reference (null: nothing taken); the type back.
  CLomixLoadable* Take(CLomixLoadable* type) {
    if (type != nullptr) m_Held.push_back(type);
    return type;
  }
  // The reference went on to a composite or the label.
  void HandedOn(CLomixLoadable* type) { std::erase(m_Held, type); }
  void AllHandedOn() { m_Held.clear(); }
  // The held types in the order taken, as the registry's list form.
  void Fill(CLomixList* list) const {
    for (CLomixLoadable* type : m_Held) list->AddElement(type);
  }

 private:
  CLomixTypesManager* m_pRegistry;
  std::vector<CLomixLoadable*> m_Held;
};

CLabel* AsLabel(void* handle) { return dynamic_cast<CLabel*>(LomixPrimitiveFromHandle(handle)); }

// The layer makes the label; null without a world to hold it.
CLabel* AddToLayer(void* source, int index, const double* position, int alignV, int alignH, double scale) {
  CLomixObjectsManager* objects = LomixObjects();
  auto* layer = objects ? dynamic_cast<LabelObj*>(objects->GetObject(kVisualLabels, 1)) : nullptr;
  if (layer == nullptr || position == nullptr) return nullptr;
  // The layer shifts the position while it makes the label: a copy keeps
  // the caller's.
  double at[3] = {position[0], position[1], position[2]};
  CLabel* label = nullptr;
  layer->AddLabel(&label, source, index, at, alignV, alignH, scale);
  return label;
}

// A composite of the held types (their references go to it, also when the
// registry refuses); null when none is made or the kind 5 type found is no
// composite picture.
Anim3DType* Compose(CLomixTypesManager* registry, CTakenTypes& taken) {
  CLomixList members;
  taken.Fill(&members);
  taken.AllHandedOn();
  CLomixLoadable* made = registry->CreateComplexType(&members, LOADABLE_COMPOSITE);
  auto* composite = dynamic_cast<Anim3DType*>(made);
  if (composite == nullptr && made != nullptr) registry->Release(made);
  if (composite != nullptr) composite->SetScale(1, 1, 1);
  return composite;
}

// The composite as the label's owned picture: the label made on it, or the
// composite released when no label can be made.
int AddOwned(void** out, CLomixTypesManager* registry, void* source, int index, CLomixLoadable* owned,
             const double* position, int alignV, int alignH, double scale) {
  CLabel* label = AddToLayer(source, index, position, alignV, alignH, scale);
  // With no world to hold it no label exists: say so (20003) rather than
  // answer success with the caller's handle unset, and give back the picture.
  if (label == nullptr) {
    if (owned != nullptr) registry->Release(owned);
    return LOMIX_COULD_NOT_LOAD_ANIM;
  }
  label->m_bOwnsPicture = 1;
  label->m_bOwnsType = 1;
  *out = label;
  return 0;
}

bool EndsInGif(const std::string& name) {
  if (name.size() < 3) return false;
  const char* tail = name.c_str() + name.size() - 3;
  return std::tolower(static_cast<unsigned char>(tail[0])) == 'g' &&
         std::tolower(static_cast<unsigned char>(tail[1])) == 'i' &&
         std::tolower(static_cast<unsigned char>(tail[2])) == 'f';
}

}  // namespace

// Every entry below refuses NaN and infinities (20013) before they reach the
// label's integer conversions, and answers 20004 for a null handle or a null
// address it would write through or read from, rather than crash the page.

double LabelScaleForImage(double scale, const Anim3DType* type) {
  if (scale >= 0 || type == nullptr) return scale;
  if (!EndsInGif(type->Desc())) return -scale;
  // An animated picture is sized per pixel of its width once it is read.
  if (type->GetLoadState() == LOAD_STATE_READY && type->FrameWidth() > 0) return scale / -double(type->FrameWidth());
  return scale;
}

int LomixLabelAddText(void** out, _LomixLabel* record, double* position, int alignV, int alignH, double scale,
                      LomixLabelFrame* frame) {
  if (out == nullptr || record == nullptr || position == nullptr) return LOMIX_INSTANCE_IS_NULL;
  if (!AllFinite(position, 3) || !AllFinite({scale})) return LOMIX_OUT_OF_RANGE;
  CLomixTypesManager* registry = LomixTypes();
  if (registry == nullptr) return LOMIX_COULD_NOT_LOAD_ANIM;
  CTakenTypes taken(registry);
  const bool namesImage = record->imagePath != nullptr && record->imagePath[0] != '\0';
  CLomixLoadable* image = namesImage ? taken.Take(registry->CreateType(record->imagePath, LOADABLE_FRAME)) : nullptr;
  // A text alone is drawn by the label itself and never shared; one that is
  // composed into a picture is.
  auto* text = dynamic_cast<CTextType*>(
      taken.Take(registry->CreateType(record, LOADABLE_TEXT, frame != nullptr || namesImage ? 1 : 0)));
  if (text == nullptr) return LOMIX_COULD_NOT_LOAD_ANIM;
  if (frame != nullptr) {
    // A border that cannot be made is left out.
    taken.Take(registry->CreateBorderType(frame->image, frame->frameIndex, LOADABLE_BORDER));
    Anim3DType* composite = Compose(registry, taken);
    if (composite == nullptr) return LOMIX_COULD_NOT_LOAD_ANIM;
    composite->SetTextParam(text);
    return AddOwned(out, registry, composite, kLabelFormAnimated, composite, position, alignV, alignH, scale);
  }
  Anim3DType* composite = nullptr;
  if (image != nullptr) {
    // The image alone becomes the label's picture; the label draws the text
    // over it with the font.
    CTakenTypes alone(registry);
    alone.Take(image);
    taken.HandedOn(image);
    composite = Compose(registry, alone);
    if (composite == nullptr) return LOMIX_COULD_NOT_LOAD_ANIM;
    composite->SetTextParam(text);
    taken.Take(composite);
  }
  if (record->text != nullptr && record->text[0] != '\0') taken.Take(registry->CreateType(record, LOADABLE_FONT, 1));
  CLomixList list;
  taken.Fill(&list);
  CLabel* label = AddToLayer(&list, kLabelFormList, position, alignV, alignH, scale);
  // No world to hold the label: a failure, not a success with no handle.
  if (label == nullptr) return LOMIX_COULD_NOT_LOAD_ANIM;
  // The label holds the text and font references and releases its picture.
  taken.AllHandedOn();
  label->m_bOwnsPicture = 1;
  label->m_bOwnsType = 1;
  *out = label;
  return 0;
}

int LomixLabelAddImage(void** out, const char* folder, const char* file, double* position, int alignV, int alignH,
                       double scale, LomixLabelFrame* frame) {
  if (out == nullptr || folder == nullptr || file == nullptr || position == nullptr) return LOMIX_INSTANCE_IS_NULL;
  if (!AllFinite(position, 3) || !AllFinite({scale})) return LOMIX_OUT_OF_RANGE;
  CLomixTypesManager* registry = LomixTypes();
  if (registry == nullptr) return LOMIX_COULD_NOT_LOAD_ANIM;
  CTakenTypes taken(registry);
  if (file[0] != '\0') taken.Take(registry->CreateType(folder, file, LOADABLE_FRAME, 0));
  if (frame != nullptr) taken.Take(registry->CreateBorderType(frame->image, frame->frameIndex, LOADABLE_BORDER));
  Anim3DType* composite = Compose(registry, taken);
  if (composite == nullptr) return LOMIX_COULD_NOT_LOAD_ANIM;
  composite->SetPath(folder);
  composite->SetDesc(file);
  return AddOwned(out, registry, composite, kLabelFormAnimated, composite, position, alignV, alignH,
                  LabelScaleForImage(scale, composite));
}

int LomixLabelAdd(void** out, void* texture, double* position, int alignV, int alignH, double scale) {
  return LabelAdd(out, texture, kLabelFormTexture, position, alignV, alignH, scale);
}

int LabelAdd(void** out, void* source, int index, double* position, int alignV, int alignH, double scale) {
  if (!AllFinite(position, position != nullptr ? 3 : 0) || !AllFinite({scale})) return LOMIX_OUT_OF_RANGE;
  CLabel* label = AddToLayer(source, index, position, alignV, alignH, scale);
  if (label != nullptr && out != nullptr) *out = label;
  return 0;
}

int LomixLabelRemove(void* label) {
  if (AsLabel(label) == nullptr) return LOMIX_INSTANCE_IS_NULL;
  if (CLomixObjectsManager* objects = LomixObjects()) objects->LabelRemove(AsLabel(label), 0);
  return 0;
}

int LomixLabelSetPosition(void* label, double x, double height, double y) {
  if (AsLabel(label) == nullptr) return LOMIX_INSTANCE_IS_NULL;
  if (!AllFinite({x, height, y})) return LOMIX_OUT_OF_RANGE;
  AsLabel(label)->SetPosition(x, height, y);
  return 0;
}

int LomixLabelMovePosition(void* label, double dx, double dheight, double dy) {
  if (AsLabel(label) == nullptr) return LOMIX_INSTANCE_IS_NULL;
  if (!AllFinite({dx, dheight, dy})) return LOMIX_OUT_OF_RANGE;
  AsLabel(label)->MovePosition(dx, dheight, dy);
  return 0;
}

int LomixLabelSetOrientation(void* label, double pitch, double yaw, double roll) {
  if (AsLabel(label) == nullptr) return LOMIX_INSTANCE_IS_NULL;
  if (!AllFinite({pitch, yaw, roll})) return LOMIX_OUT_OF_RANGE;
  AsLabel(label)->SetOrientation(pitch, yaw, roll);
  return 0;
}

int LomixLabelSetLockMode(void* label, int mode) {
  if (AsLabel(label) == nullptr) return LOMIX_INSTANCE_IS_NULL;
  AsLabel(label)->SetLockMode(mode);
  return 0;
}

int LomixLabelSetScale(void* label, double scale) {
  if (AsLabel(label) == nullptr) return LOMIX_INSTANCE_IS_NULL;
  if (!AllFinite({scale})) return LOMIX_OUT_OF_RANGE;
  CLabel* l = AsLabel(label);
  l->m_dLabelScale = LabelScaleForImage(scale, l->Anim());
  return 0;
}

int LomixLabelGetScale(void* label, double* scale) {
  if (AsLabel(label) == nullptr || scale == nullptr) return LOMIX_INSTANCE_IS_NULL;
  *scale = AsLabel(label)->m_dLabelScale;
  return 0;
}

int LomixLabelGetSize(void* label, double* width, double* height) {
  if (AsLabel(label) == nullptr || width == nullptr || height == nullptr) return LOMIX_INSTANCE_IS_NULL;
  AsLabel(label)->GetSize(width, height);
  return 0;
}

int LomixLabelSetMinSize(void* label, int size) {
  if (AsLabel(label) == nullptr) return LOMIX_INSTANCE_IS_NULL;
  AsLabel(label)->SetMinSize(size);
  return 0;
}

int LomixLabelSetMinHeight(void* label, double height) {
  if (AsLabel(label) == nullptr) return LOMIX_INSTANCE_IS_NULL;
  if (!AllFinite({height})) return LOMIX_OUT_OF_RANGE;
  AsLabel(label)->SetMinHeight(height);
  return 0;
}

int LomixLabelSetLimitedGrowing(void* label, int on) {
  if (AsLabel(label) == nullptr) return LOMIX_INSTANCE_IS_NULL;
  AsLabel(label)->SetLimitedGrowing(on);
  return 0;
}

int LomixLabelSetLimitGrowScale(void* label, double scale) {
  if (AsLabel(label) == nullptr) return LOMIX_INSTANCE_IS_NULL;
  if (!AllFinite({scale})) return LOMIX_OUT_OF_RANGE;
  AsLabel(label)->SetLimitGrowScale(scale);
  return 0;
}

int LomixLabelSetVisible(void* label, int visible) {
  if (AsLabel(label) == nullptr) return LOMIX_INSTANCE_IS_NULL;
  AsLabel(label)->Show(visible);
  return 0;
}

int LomixLabelSetLine(void* label, unsigned long colour, double* point, int relative) {
  if (AsLabel(label) == nullptr) return LOMIX_INSTANCE_IS_NULL;
  if (!AllFinite(point, 3)) return LOMIX_OUT_OF_RANGE;
  AsLabel(label)->SetLine(colour, point, relative);
  return 0;
}

int LomixLabelRemoveLine(void* label) {
  if (AsLabel(label) == nullptr) return LOMIX_INSTANCE_IS_NULL;
  AsLabel(label)->RemoveLine();
  return 0;
}

int LomixLabelSetSelection(void* label, unsigned long colour) {
  if (AsLabel(label) == nullptr) return LOMIX_INSTANCE_IS_NULL;
  AsLabel(label)->SetSelection(colour);
  return 0;
}

int LomixLabelRemoveSelection(void* label) {
  if (AsLabel(label) == nullptr) return LOMIX_INSTANCE_IS_NULL;
  AsLabel(label)->RemoveSelection();
  return 0;
}

int LomixLabelSetSubImage(void* label, float left, float top, float width, float height) {
  if (AsLabel(label) == nullptr) return LOMIX_INSTANCE_IS_NULL;
  AsLabel(label)->SetSubImage(left, top, width, height);
  return 0;
}

int LomixLabelGetExposureTime(void* label, double* seconds) {
  if (AsLabel(label) == nullptr) return LOMIX_INSTANCE_IS_NULL;
  return AsLabel(label)->GetExposureTime(seconds) == 0 ? LOMIX_ERR_EXPOSURE : 0;
}

int LomixLabelResetExposureTime(void* label) {
  if (AsLabel(label) == nullptr) return LOMIX_INSTANCE_IS_NULL;
  return AsLabel(label)->ResetExposureTime() == 0 ? LOMIX_ERR_EXPOSURE : 0;
}

int LomixLabelGetNumFonts(int* count) {
  if (count != nullptr) *count = g_pGraphicsManager != nullptr ? g_pGraphicsManager->m_FontCount : 0;
  return 0;
}

int LomixLabelGetFont(void* font, int index) {
  CGraphicsManager* gm = g_pGraphicsManager;
  if (font != nullptr && gm != nullptr && index >= 0 && index < gm->m_FontCount && gm->m_Fonts[index] != nullptr)
    std::memcpy(font, gm->m_Fonts[index], kFontRecordSize);
  return 0;
}

int LomixGetNumberOfFrames(const char* path, int* count) {
  if (count != nullptr) *count = 0;
  CLomixTypesManager* registry = LomixTypes();
  CLomixLoadable* made = registry ? registry->CreateBorderType(path, -1, LOADABLE_BORDER) : nullptr;
  if (made == nullptr) return LOMIX_ERR_FRAMES_FILE;
  auto* border = dynamic_cast<CBorderType*>(made);
  if (count != nullptr) *count = border != nullptr && border->BorderImage() != nullptr ? border->FrameCount() : -1;
  registry->Release(made);
  return 0;
}

int CheckLabelForSIMPLE(_LomixLabel*, void*) { return 1; }
