/*
 * Builds the frame textures of a composite image from its member types. Refresh is the centre: it
 * clears the last build, lets each ready member draw through Combine, in list order, into the
 * shared bitmap list, then turns the bitmaps into textures and deletes them. Members call back
 * during that pass to add or replace bitmaps and to set border margins, so a member that works on
 * existing frames must come after the one that adds them. With no bitmap at the end, a transparent
 * placeholder becomes the single frame.
 */
#include "engine/models/types/Anim3DType.h"

#include <algorithm>

#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/media/bitmap/LomixBitmap.h"
#include "engine/models/loadable/LomixTypesManager.h"
#include "engine/models/texture/LomixTexture.h"
#include "engine/models/types/ResourceType.h"
#include "engine/models/types/TextType.h"
#include "engine/render/gfx/GraphicsManager.h"
#include "wximpl/sync/LomixList.h"

namespace {

// A frame without a delay of its own lasts a tenth of a second.
constexpr int kDefaultDelay = 10;

}  // namespace

Anim3DType::Anim3DType(CLomixTypesManager* registry, int bitsPerPixel)
    : CLomixLoadable(LOADABLE_COMPOSITE), m_pRegistry(registry), m_nDepth(bitsPerPixel) {}

Anim3DType::~Anim3DType() {
  // A Refresh that stopped on a member's error leaves its bitmaps in the list, so they are deleted
  // here.
  DeleteBitmaps();
  for (CLomixLoadable* member : m_Members) {
    if (m_pRegistry) m_pRegistry->Release(member);
    else member->Release();
  }
  m_Members.clear();
  Free();
}

int Anim3DType::SetTypesList(CLomixList* members) {
  if (members) {
    void* cursor = nullptr;
    // The list order is kept, and it is the order in which Refresh lets the members draw.
    for (void* e = members->GetFirstElement(&cursor); e; e = members->GetNextElement(&cursor))
      m_Members.push_back(static_cast<CLomixLoadable*>(e));
  }
  return Refresh();
}

int Anim3DType::CompareTypesList(CLomixList* list) {
  if (list == nullptr) return m_Members.empty();
  size_t count = 0;
  void* cursor = nullptr;
  // Order does not matter: a list B, A matches the members A, B. The final count test turns down a
  // list that names only some of the members.
  for (void* e = list->GetFirstElement(&cursor); e; e = list->GetNextElement(&cursor), ++count)
    if (!FindInTypeList(static_cast<CLomixLoadable*>(e))) return 0;
  return count == m_Members.size();
}

int Anim3DType::DependsOn(CLomixLoadable* loadable) { return FindInTypeList(loadable) != 0; }

int Anim3DType::FindInTypeList(CLomixLoadable* loadable) const {
  const auto at = std::find(m_Members.begin(), m_Members.end(), loadable);
  // The place is shifted by one so that 0 can mean absent: the first member gives 1. Null gives 0
  // without being looked up in the result.
  return loadable && at != m_Members.end() ? static_cast<int>(at - m_Members.begin()) + 1 : 0;
}

CLomixLoadable* Anim3DType::Member(int i) const {
  return i >= 0 && i < MemberCount() ? m_Members[size_t(i)] : nullptr;
}

// m_nFrames is left alone, because Refresh drops the bitmaps at its end while the frame count has
// to stay valid for the textures.
void Anim3DType::DeleteBitmaps() {
  for (CLomixBitmap* bitmap : m_Bitmaps) delete bitmap;
  m_Bitmaps.clear();
}

void Anim3DType::DeleteTextures() {
  for (CLomixTexture* texture : m_Textures) delete texture;
  m_Textures.clear();
}

void Anim3DType::MakeTexture(CLomixBitmap* bitmap) {
  auto* texture = new CLomixTexture(bitmap);
  texture->m_nBgColor = m_nBackArgb;
  texture->m_dBgAlpha = m_dOpacity;
  texture->m_nLineHeight = m_nLineHeight;
  m_Textures.push_back(texture);
}

// Returning early on a member's error leaves the load state as it was and makes no textures, the
// old ones being already deleted.
int Anim3DType::Refresh() {
  DeleteBitmaps();
  DeleteTextures();
  m_nFrames = 0;
  // What the last build's members set is set again by this one's. Kept
  // from a build with another frame count, the end times would be read past
  // their end by the timer, and a border's margins would stay on frames that
  // no longer have it while the border is reloading.
  m_pEndTimes.reset();
  m_pInsets.reset();

  bool allReady = true;
  for (CLomixLoadable* member : m_Members) {
    if (member->GetLoadState() != LOAD_STATE_READY) {
      allReady = false;
      // A member still loading is passed over, so the others can show meanwhile; it keeps the
      // composite in the queued state.
      continue;
    }
    // A ready member that is no CResourceType draws nothing, but does not hold back the ready
    // state.
    if (auto* resource = dynamic_cast<CResourceType*>(member))
      if (int rc = resource->Combine(this); rc != 0) return rc;
  }
  SetLoadState(allReady ? LOAD_STATE_READY : LOAD_STATE_QUEUED);

  if (!m_Bitmaps.empty()) {
    for (CLomixBitmap* bitmap : m_Bitmaps) {
      // With several frames the size kept is that of the last bitmap.
      m_nFrameWidth = bitmap->m_width;
      m_nFrameHeight = bitmap->m_height;
      m_bTexturesMade = true;
      bitmap->UpdateBuffer();
      MakeTexture(bitmap);
    }
  } else {
    CLomixBitmap* placeholder = MakeTranparentBMP();
    if (placeholder == nullptr) return LOMIX_COULD_NOT_LOAD_ANIM;
    // The placeholder never goes through AddLomixBMP, so the count is set by hand.
    m_nFrames = 1;
    MakeTexture(placeholder);
    delete placeholder;
  }
  DeleteBitmaps();
  return 0;
}

void Anim3DType::AddLomixBMP(CLomixBitmap* bitmap) {
  // Null is dropped before the count changes, so that each counted frame has a bitmap.
  if (bitmap == nullptr) return;
  m_Bitmaps.push_back(bitmap);
  ++m_nFrames;
}

CLomixBitmap* Anim3DType::GetBitmap(int i) const {
  return i >= 0 && i < GetBitmapCount() ? m_Bitmaps[size_t(i)] : nullptr;
}

// Once replaced, the old bitmap belongs to the caller. On a null result nothing has changed and
// the caller still owns the new one.
CLomixBitmap* Anim3DType::ReplaceBitmap(int i, CLomixBitmap* bitmap) {
  if (i < 0 || i >= GetBitmapCount() || bitmap == nullptr) return nullptr;
  CLomixBitmap* old = m_Bitmaps[size_t(i)];
  m_Bitmaps[size_t(i)] = bitmap;
  return old;
}

// The array is sized by the current frame count, so the frames must be added first. Three frames
// with delay 0 give 10, 20, 30 and two closing zeros, which make_unique has filled in.
void Anim3DType::SetDelay(int delay) {
  const int each = delay != 0 ? delay : kDefaultDelay;
  const int n = std::max(m_nFrames, 0);
  m_nEndTimes = n + 2;
  m_pEndTimes = std::make_unique<int32_t[]>(size_t(n) + 2);
  for (int i = 0; i < n; ++i) m_pEndTimes[size_t(i)] = each + (i > 0 ? m_pEndTimes[size_t(i) - 1] : 0);
}

void Anim3DType::SetTextParam(const CTextType* text) {
  if (text == nullptr) return;
  m_nBackArgb = text->BackgroundArgb();
  m_dOpacity = text->Opacity();
  m_nLineHeight = text->LineHeight();
  // During a rebuild this list is empty and MakeTexture applies the settings; the loop serves
  // calls made after the textures exist.
  for (CLomixTexture* texture : m_Textures) {
    texture->m_nBgColor = m_nBackArgb;
    texture->m_dBgAlpha = m_dOpacity;
    texture->m_nLineHeight = m_nLineHeight;
  }
}

int Anim3DType::SetScale(double x, double y, double z) {
  m_dScaleX = x;
  // The frame size at the time of the call is used: a 200 x 100 frame with y = 2 gives 100 * 2 /
  // 200 = 1. Without a frame width the result is 0 instead of a division by zero.
  m_dScaleY = m_nFrameWidth != 0 ? double(m_nFrameHeight) * y / double(m_nFrameWidth) : 0;
  m_dScaleZ = z;
  return 0;
}

void Anim3DType::SetPath(const char* path) { m_Path = path ? path : ""; }
void Anim3DType::SetDesc(const char* desc) { m_Desc = desc ? desc : ""; }

void Anim3DType::SetBorderInsets(int left, int top, int right, int bottom) {
  if (!m_pInsets) m_pInsets = std::make_unique<int32_t[]>(4);
  m_pInsets[0] = left, m_pInsets[1] = top, m_pInsets[2] = right, m_pInsets[3] = bottom;
}

// A model face draws its texture's first surface only: that one gets its
// mip-maps.
void Anim3DType::CreateMipMap() {
  for (CLomixTexture* texture : m_Textures) texture->CreateMipMap(0);
}

int DeviceTextureDepth() {
  return g_pGraphicsManager != nullptr ? g_pGraphicsManager->m_TextureDepth : kCompositeBitmapDepth;
}

CLomixBitmap* Anim3DType::MakeTranparentBMP() {
  auto* bitmap = new CLomixBitmap(kPlaceholderSide, kPlaceholderSide, DeviceTextureDepth());
  if (!bitmap->CreateSurface()) {
    delete bitmap;
    return nullptr;
  }
  // The size changes only once the surface exists; the caller owns the returned bitmap.
  m_nFrameWidth = m_nFrameHeight = kPlaceholderSide;
  return bitmap;
}

CLomixLoadable* Anim3DType::FindWaitingResourse() const {
  for (CLomixLoadable* member : m_Members)
    if (member->GetLoadState() == LOAD_STATE_QUEUED) return member;
  return nullptr;
}

// Members and bitmaps stay. m_nEndTimes keeps its old value, which is why FrameEndTimesCount tests
// the array first.
void Anim3DType::Free() {
  m_pInsets.reset();
  DeleteTextures();
  m_pEndTimes.reset();
}

CLomixTexture* Anim3DType::Texture(int i) const {
  return i >= 0 && i < static_cast<int>(m_Textures.size()) ? m_Textures[size_t(i)] : nullptr;
}
