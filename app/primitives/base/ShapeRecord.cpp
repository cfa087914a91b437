// The part of a shape's record line that every shape shares: the leading
// common items (kind, fill opacity, line and fill colour, height type) and
// the options after the moveable part:
//   (LS) pattern                       line pattern, as a signed int
//   (LineSpline) flag
//   (TxrSrc) <{>path<}> tiling sx sy rotation   read only; a path relative
//                               to the project is taken under its folder
//   (Texture) image-index tiling sx sy rotation (the project's image list)
//   (Opc) outline-opacity 1.0
//   (LW) width back             back: colour in the low 24 bits, opacity
//                               0..255 in the top byte
//   (Order) order
// A missing option keeps the value; an unreadable one takes its fallback.
// The image list is the object store's: without a store a "Texture" index
// names no image and no texture is written.
#include <cmath>
#include <cstdint>

#include "app/base/project/OVProfile.h"
#include "app/base/project/Profile.h"
#include "app/base/project/ProfileItems.h"
#include "app/base/shared/Versions.h"
#include "app/objects/seams/ObjectStoreServices.h"
#include "app/objects/store/Army2.h"
#include "app/primitives/base/Primitive2.h"
#include "app/primitives/base/ShapeTextureFile.h"

namespace {

constexpr int kKindContourMap = 9;
// Projects older than this kept only "relative" and "on the terrain".
constexpr const char* kHeightTypesVersion = "4.06.000";

CArmy2* Store() { return dynamic_cast<CArmy2*>(ObjectStore()); }

int Component(int v) { return ((v % 256) + 256) % 256; }

}  // namespace

int CPrimitive2::LoadCommonParams(COVProfile* profile) {
  int kind = 0, lr = 0, lg = 0, lb = 0, fr = 0, fg = 0, fb = 0, heightType = 0;
  double fillOpacity = 0;
  if (!profile || !TryReadInt(*profile, kind) || !TryReadDouble(*profile, fillOpacity)) return 0;
  // "nan" reads as a number but is no opacity.
  if (std::isnan(fillOpacity)) return 0;
  if (!TryReadInt(*profile, lr) || !TryReadInt(*profile, lg) || !TryReadInt(*profile, lb)) return 0;
  m_LineColor = COLORREF(Component(lr) | Component(lg) << 8 | Component(lb) << 16);
  if (!TryReadInt(*profile, fr) || !TryReadInt(*profile, fg) || !TryReadInt(*profile, fb)) return 0;
  m_FillColor = COLORREF(Component(fr) | Component(fg) << 8 | Component(fb) << 16);
  if (fillOpacity == 2.0) fillOpacity = 0.5;
  m_FillOpacity = fillOpacity < 0 ? 0 : (fillOpacity > 1 ? 1 : fillOpacity);
  if (!TryReadInt(*profile, heightType)) return 0;
  if (OvIsLoadingOlderVersionThen(kHeightTypesVersion)) {
    m_nHeightType = heightType == 0 ? kHeightAboveTerrain : kHeightOnTerrain;
    if (m_nKind == kKindContourMap) m_FillOpacity = m_FillOpacity == 0 ? 1.0 : 0.5;
  } else {
    // A negative value names no height type either: kept, it would become a
    // negative shift when tested against the valid-types mask.
    m_nHeightType = heightType >= 0 && heightType < 4 ? heightType : kHeightAboveTerrain;
  }
  return 1;
}

int CPrimitive2::Load(const CString& record) {
  // An unreadable moveable part (an "SHW" that is no number) makes the
  // shape unusable: the store drops it and reads on.
  if (!CAttachmentMoveable::Load(record)) return 0;
  COVProfile profile;
  profile.SetBuffer(record);
  if (profile.SetLabelInBuffer(CString("LS"))) {
    int pattern = 0;
    m_LineStyle = TryReadInt(profile, pattern) ? static_cast<uint32_t>(pattern) : kSolidLine;
  }
  if (profile.SetLabelInBuffer(CString("LineSpline"))) {
    int flag = 0;
    m_bLineSpline = TryReadInt(profile, flag) ? flag : 0;
  }
  try {
    if (profile.SetLabelInBuffer(CString("TxrSrc"))) {
      profile.GetStringFromBuffer(m_TextureFileName);
      ResolveShapeTextureFile(m_TextureFileName);
      if (CArmy2* store = Store()) store->AddImage(m_TextureFileName);
      profile.GetIntegerFromBuffer(&m_TilingMethod);
      profile.GetDoubleFromBuffer(&m_TextureScaleX);
      profile.GetDoubleFromBuffer(&m_TextureScaleY);
      profile.GetDoubleFromBuffer(&m_TextureRotate);
    }
    if (profile.SetLabelInBuffer(CString("Texture"))) {
      int index = -1;
      profile.GetIntegerFromBuffer(&index);
      CArmy2* store = Store();
      m_TextureFileName = store && index >= 0 && index < store->GetImageCount() ? store->GetImage(index) : CString();
      profile.GetIntegerFromBuffer(&m_TilingMethod);
      profile.GetDoubleFromBuffer(&m_TextureScaleX);
      profile.GetDoubleFromBuffer(&m_TextureScaleY);
      profile.GetDoubleFromBuffer(&m_TextureRotate);
    }
  } catch (const CProfileError&) {
    m_TextureFileName = CString();
  }
  if (profile.SetLabelInBuffer(CString("Opc"))) {
    double opacity = 1.0, ignored = 0;
    m_OutlineOpacity = TryReadDouble(profile, opacity) && TryReadDouble(profile, ignored) ? opacity : 1.0;
  }
  try {
    if (profile.SetLabelInBuffer(CString("LW"))) {
      profile.GetDoubleFromBuffer(&m_LineWidth);
      int back = 0;
      profile.GetIntegerFromBuffer(&back);
      const auto bits = static_cast<uint32_t>(back);
      m_LineBackColor = bits & 0xFFFFFF;
      // Whole percent, rounded: every percent written comes back as itself
      // (truncating here and in the writer lost a percent at every save and
      // load: 50 went out as 127 and came back as 49).
      m_LineBackColorOpacity = static_cast<int>(std::lround((bits >> 24) / 255.0 * 100));
    }
    if (profile.SetLabelInBuffer(CString("Order"))) profile.GetDoubleFromBuffer(&m_Order);
  } catch (const CProfileError&) {
    m_LineWidth = 0;
    m_LineBackColor = 0;
    m_LineBackColorOpacity = 0;
  }
  return 1;
}

CString CPrimitive2::GetStringToSave() {
  // A shape whose class never set its kind has no record.
  if (m_nKind == -1) return CString();
  const double fillOpacity = m_FillOpacity == 0.5 && m_nKind != kKindContourMap ? 2.0 : m_FillOpacity;
  CString text;
  text.Format("%s%d %lf %d %d %d %d %d %d %d ", "", m_nKind, fillOpacity, int(m_LineColor & 0xFF),
              int((m_LineColor >> 8) & 0xFF), int((m_LineColor >> 16) & 0xFF), int(m_FillColor & 0xFF),
              int((m_FillColor >> 8) & 0xFF), int((m_FillColor >> 16) & 0xFF), m_nHeightType);
  return text;
}

CString CPrimitive2::GetStringToSaveExtraParam() {
  CString text, item;
  if (m_LineStyle != kSolidLine) {
    item.Format("(%s) %d ", "LS", static_cast<int>(static_cast<uint32_t>(m_LineStyle)));
    text += item;
  }
  CArmy2* store = Store();
  if (!m_TextureFileName.IsEmpty() && store) {
    item.Format("(%s) %d %d %lf %lf %lf ", "Texture", store->AddImage(m_TextureFileName), m_TilingMethod,
                m_TextureScaleX, m_TextureScaleY, m_TextureRotate);
    text += item;
  }
  item.Format("(%s) %lf %lf ", "Opc", m_OutlineOpacity, 1.0);
  text += item;
  // Rounded to the nearest byte, which the reader rounds back to the same
  // percent (a percent is wider than a byte step).
  const int percent = m_LineBackColorOpacity < 0 ? 0 : (m_LineBackColorOpacity > 100 ? 100 : m_LineBackColorOpacity);
  const int backOpacity = static_cast<int>(std::lround(percent / 100.0 * 255));
  const uint32_t back = (m_LineBackColor & 0xFFFFFF) | static_cast<uint32_t>(backOpacity) << 24;
  item.Format("(%s) %lf %d ", "LW", m_LineWidth, static_cast<int>(back));
  text += item;
  item.Format("(%s) %lf ", "Order", m_Order);
  text += item;
  item.Format("(%s) %d ", "LineSpline", m_bLineSpline);
  text += item;
  return text;
}
