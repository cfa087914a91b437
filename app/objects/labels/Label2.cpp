/*
 * Holds the state that text and picture labels share and carries it to the engine sign, the saved
 * record and the property map. Many setters store a value and call Redraw, which runs the virtual
 * Draw while a sign exists; the subclass rebuilds the sign there and ends in CLabel2::Draw, which
 * adds line, lock mode, orientation and limits. GetStringToSave and Load must agree on the order
 * of the numbers behind a tag. The subclass settles the source index before saving, and after
 * loading it looks up the frame file by index and draws.
 */
#include "app/objects/labels/Label2.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "app/base/project/Profile.h"
#include "app/base/project/ProfileItems.h"
#include "app/base/shared/Messages.h"
#include "app/base/units/Units.h"
#include "app/objects/fields/FieldRegistry.h"
#include "app/objects/fields/FieldValue.h"
#include "app/objects/seams/ObjectStoreServices.h"
#include "app/objects/store/Army2.h"

namespace {

constexpr const char* kTagRelativeHeight = "RlHe";
constexpr const char* kTagLine = "L2Grd";
constexpr const char* kTagFrame = "Frm";
constexpr const char* kTagFrameSource = "FrmSrc";
constexpr const char* kTagPlacement = "Prm";
constexpr const char* kTagLockMode = "LM";
constexpr const char* kTagImageSource = "ImgSrc";
constexpr const char* kTagTextSource = "TextSrc";

// The lock modes that carry the object's orientation in the record.
bool LockModeHasAngles(int mode) { return mode >= 1 && mode <= 4; }

// A number of the record's leading part: a malformed or non-finite one ends
// the load with the record reader's error.
double LeadingDouble(CProfile& profile) {
  double value = 0;
  profile.GetDoubleFromBuffer(&value);
  if (!std::isfinite(value)) throw CProfileError("Error reading parameters");
  return value;
}

int LeadingInt(CProfile& profile) {
  int value = 0;
  profile.GetIntegerFromBuffer(&value);
  return value;
}

// Pivot codes are 0 to 2.
bool ValidPivot(int code) { return static_cast<unsigned>(code) <= 2; }

}  // namespace

CLabel2::CLabel2(int kind) : CAttachmentMoveable(kind), m_Label(GetLomixCallback()) { m_dwFlags = kLabelFlags; }

CLabel2::~CLabel2() { m_Label.Destroy(); }

CArmy2* CLabel2::Store() { return dynamic_cast<CArmy2*>(ObjectStore()); }

// The mark lets one number carry both the height and its kind: a relative 12 goes out as -7999988,
// while an absolute 12 stays 12.
double CLabel2::EngineHeight() const {
  return m_nHeightType == kHeightAbsolute ? m_dAbsHeight : m_dHeight + kRelativeHeightMark;
}

// Without a sign the new value waits in its field for the next Draw, and 1 counts as success.
int CLabel2::Redraw() { return m_Label.GetInstance() ? Draw() : 1; }

// --- Added operations ---

int CLabel2::SetImage(CString path) {
  m_strImagePath = path;
  Redraw();
  return 1;
}

void CLabel2::ShowSelected(int on) {
  if (on && !m_bShown) return;
  m_bSelected = on;
  if (!m_Label.GetInstance()) return;
  m_Label.RemoveSelection();
  if (on) m_Label.SetSelection(kSelectionColor);
}

// Must run before the sign is created, since the subclass passes m_Frame along. Starting from
// index -1 means that a missing or refused file leaves no frame.
void CLabel2::FillFrameStruct() {
  m_Frame = LomixLabelFrame{};
  m_Frame.frameIndex = -1;
  if (m_strFrameFile.IsEmpty()) return;
  const CArmy2* store = Store();
  bool accepted = store && store->m_bLoading;
  if (!accepted) {
    int frames = 0;
    accepted = m_Label.GetNumberOfFrames(m_strFrameFile, &frames) && frames > 0;
  }
  if (!accepted) {
    m_strFrameFile.Empty();
    return;
  }
  // m_Frame.image points into this member's buffer, so the string must not change while the struct
  // is in use.
  m_FrameForEngine = static_cast<const char*>(m_strFrameFile);
  m_Frame.image = m_FrameForEngine.data();
  m_Frame.frameIndex = m_nFrameIndex;
}

// --- The scene object ---

void CLabel2::Show(int on) {
  if (!m_Label.GetInstance()) return;
  CTreeData::Show(on);
  m_bShown = on;
  m_Label.Show(on);
}

// The engine takes the height as its middle coordinate. The height goes into the field of the
// current height type, so the type must be set before the position. Without a sign the values are
// just stored for the next Draw.
int CLabel2::SetPosition(double x, double y, double height, double yaw, double pitch, double roll) {
  const double engineHeight = m_nHeightType == kHeightAbsolute ? height : height + kRelativeHeightMark;
  if (m_Label.GetInstance()) {
    m_Label.SetPosition(x, engineHeight, y);
    m_Label.SetOrientation(yaw, pitch, roll);
  }
  m_dYaw = yaw;
  m_dPitch = pitch;
  m_dRoll = roll;
  m_dX = x;
  m_dY = y;
  (m_nHeightType == kHeightAbsolute ? m_dAbsHeight : m_dHeight) = height;
  return 1;
}

void CLabel2::GetMinMaxBox(_LomixVec& min, _LomixVec& max) {
  double width = 0, height = 0;
  m_Label.GetSize(&width, &height);
  min = _LomixVec{width, height, 0};
  max = _LomixVec{0, 0, 0};
}

// The bridge drops the instance before Destroy, which would otherwise act on the sign being handed
// out. The caller gets null when there was none.
void* CLabel2::DetachLomixObject() {
  void* instance = m_Label.GetInstance();
  m_Label.SetInstance(nullptr);
  m_Label.Destroy();
  return instance;
}

namespace {

constexpr unsigned kFieldLineType = 0x2003F;
constexpr unsigned kFieldLineLength = 0x20040;
constexpr unsigned kFieldLineColor = 0x20041;
constexpr unsigned kFieldPivot = 0x20042;
constexpr unsigned kFieldFrameFile = 0x20043;
constexpr unsigned kFieldFrameIndex = 0x20044;
constexpr unsigned kFieldScale = 0x20045;
constexpr unsigned kFieldLimitGrowth = 0x20046;
constexpr unsigned kFieldMinViewingHeight = 0x20047;
constexpr unsigned kFieldMinSize = 0x20048;
constexpr unsigned kFieldMinSize2 = 0x20049;
constexpr unsigned kFieldLockMode = 0x20064;

void BindLabelFields(CMapField& r) {
  r.Bind<CLabel2>(kFieldLineType, &CLabel2::SetLineToGroundType);
  r.Bind<CLabel2>(kFieldFrameIndex, &CLabel2::SetFrameIndex);
  r.Bind<CLabel2>(kFieldLimitGrowth, &CLabel2::SetLimitGrowth);
  r.Bind<CLabel2>(kFieldMinSize, &CLabel2::SetMinSize);
  r.Bind<CLabel2>(kFieldMinSize2, &CLabel2::SetMinSize);
  r.Bind<CLabel2>(kFieldLineColor, &CLabel2::SetLineColor);
  r.Bind<CLabel2>(kFieldPivot, &CLabel2::SetAlignLabel);
  r.Bind<CLabel2>(kFieldScale, &CLabel2::SetScale);
  r.Bind<CLabel2>(kFieldMinViewingHeight, &CLabel2::SetMinViewingHeight);
  r.Bind<CLabel2>(kFieldFrameFile, &CLabel2::SetFrameFromLayer);
  r.Bind<CLabel2>(kFieldLineLength, &CLabel2::SetLineToGroundLength);
  r.Bind<CLabel2>(kFieldLockMode, &CLabel2::SetLockMode);
}

const int kLabelFieldsRegistered = CMapField::AddRegistrar(&BindLabelFields);

}  // namespace

// Works both ways: a query map is filled from the fields, and otherwise the map's values are
// applied to them.
void CLabel2::PropFieldUpdateData(CFieldValueMap* map) {
  (void)kLabelFieldsRegistered;
  CAttachmentMoveable::PropFieldUpdateData(map);
  if (map->IsQuery()) {
    map->SetAt(kFieldFrameFile, CFieldVariant::Text(m_strFrameFile));
    map->SetAt(kFieldFrameIndex, CFieldVariant::Int(m_nFrameIndex));
    map->SetAt(kFieldLineType, CFieldVariant::Int(m_nLineType));
    map->SetAt(kFieldLineLength, CFieldVariant::Double(m_dLineLength));
    map->SetAt(kFieldLineColor, CFieldVariant::Unsigned(static_cast<std::uint32_t>(GetLineColor())));
    map->SetAt(kFieldPivot, CFieldVariant::Int(m_nPivotHorizontal),
               CFieldVariant::Int(m_nPivotVertical), CFieldVariant());
    map->SetAt(kFieldScale, CFieldVariant::Double(m_dScale));
    map->SetAt(kFieldLimitGrowth, CFieldVariant::Int(m_bLimitGrowth));
    map->SetAt(kFieldMinViewingHeight, CFieldVariant::Double(m_dMinViewingHeight));
    map->SetAt(kFieldMinSize, CFieldVariant::Int(m_nMinSize));
    map->SetAt(kFieldMinSize2, CFieldVariant::Int(m_nMinSize));
    map->SetAt(kFieldLockMode, CFieldVariant::Int(m_nLockMode));
    return;
  }
  // The order matters. Setting the frame file resets the index to 0, so the index follows it; line
  // types 0 and 1 overwrite the length, so the length follows the type. Type 1 with a length of 25
  // thus ends at 25, not at -8000000.
  for (unsigned id : {kFieldFrameFile, kFieldFrameIndex, kFieldLineType, kFieldLineLength,
                      kFieldLineColor}) {
    CMapField::Apply<CLabel2>(this, *map, id);
  }
  // The pivot alignment is updated in place from its two parts.
  map->UpdateValue(kFieldPivot, m_nPivotHorizontal, m_nPivotVertical);
  for (unsigned id : {kFieldScale, kFieldLimitGrowth, kFieldMinViewingHeight, kFieldMinSize,
                      kFieldMinSize2, kFieldLockMode}) {
    CMapField::Apply<CLabel2>(this, *map, id);
  }
}

// --- Setters ---

int CLabel2::SetLineToGroundType(int type) {
  // Draw goes by the length, not the type, so types 0 and 1 work through the length set here.
  m_nLineType = type;
  if (type == 0) m_dLineLength = 0.0;
  if (type == 1) m_dLineLength = kLineToGround;
  return Redraw();
}

int CLabel2::SetLineToGroundLength(double length) {
  m_dLineLength = length;
  return Redraw();
}

// Red sits in the lowest byte: 0x112233 gives red 0x33, green 0x22 and blue 0x11. Bits above the
// low 24 are dropped.
int CLabel2::SetLineColor(unsigned long color) {
  m_LineColor = color & 0xFFFFFF;
  m_nLineRed = static_cast<int>(color & 0xFF);
  m_nLineGreen = static_cast<int>((color >> 8) & 0xFF);
  m_nLineBlue = static_cast<int>((color >> 16) & 0xFF);
  return Redraw();
}

// Packs the components afresh because Load fills just those; Load calls this to bring m_LineColor
// into step. The masks keep an oversized component out of its neighbours, so 256 counts as 0.
unsigned long CLabel2::GetLineColor() {
  m_LineColor = (static_cast<unsigned long>(m_nLineBlue & 0xFF) << 16) |
                (static_cast<unsigned long>(m_nLineGreen & 0xFF) << 8) | static_cast<unsigned long>(m_nLineRed & 0xFF);
  return m_LineColor;
}

int CLabel2::SetScale(double scale) {
  m_dScale = scale;
  if (m_Label.GetInstance()) m_Label.Scale(scale);
  return 1;
}

int CLabel2::SetLimitGrowth(int on) {
  m_bLimitGrowth = on;
  return Redraw();
}

int CLabel2::SetMinSize(int size) {
  m_nMinSize = size;
  return Redraw();
}

int CLabel2::SetMinViewingHeight(double height) {
  m_dMinViewingHeight = height;
  return Redraw();
}

int CLabel2::SetPivotAlignHorizontal(int code) {
  if (!ValidPivot(code)) return 1;
  m_nPivotHorizontal = code;
  return Redraw();
}

int CLabel2::SetPivotAlignVertical(int code) {
  if (!ValidPivot(code)) return 1;
  m_nPivotVertical = code;
  return Redraw();
}

// Index 5, for example, gives horizontal 1 and vertical 2. A bad index returns 0, while the
// single-code setters answer 1 to a bad code.
int CLabel2::SetAlignLabel(int index) {
  // Index -> (horizontal, vertical); the new label's (2, 1) is index 7.
  static constexpr int kPivots[9][2] = {{0, 0}, {2, 0}, {1, 0}, {0, 2}, {2, 2}, {1, 2}, {0, 1}, {2, 1}, {1, 1}};
  if (index < 0 || index > 8) return 0;
  m_nPivotHorizontal = kPivots[index][0];
  m_nPivotVertical = kPivots[index][1];
  return 1;
}

int CLabel2::SetLockMode(int mode) {
  m_nLockMode = mode;
  return m_Label.SetLockMode(mode) ? 1 : 0;
}

int CLabel2::SetFrame(CString file, int index) {
  file.TrimLeft(" \t\r\n").TrimRight(" \t\r\n");
  m_strFrameFile = file;
  m_nFrameIndex = file.IsEmpty() ? -1 : index;
  return Redraw();
}

int CLabel2::SetFrameIndex(int index) {
  if (index == m_nFrameIndex) return 1;
  m_nFrameIndex = m_strFrameFile.IsEmpty() ? -1 : index;
  return Redraw();
}

// --- Drawing ---

int CLabel2::Draw() {
  // With redraw switched off nothing here reaches the engine, so a caller can change several
  // settings before a single rebuild.
  if (!m_bRedraw) return 1;
  // The engine's colour has a full top byte and red above blue, the reverse of m_LineColor: red
  // 0x33, green 0x22 and blue 0x11 become 0xFF332211.
  const unsigned long color = 0xFF000000ul | (static_cast<unsigned long>(m_nLineRed & 0xFF) << 16) |
                              (static_cast<unsigned long>(m_nLineGreen & 0xFF) << 8) |
                              static_cast<unsigned long>(m_nLineBlue & 0xFF);
  // The exact comparison works because the length is set from this same constant, a whole number
  // that a double holds exactly.
  if (m_dLineLength == kLineToGround) {
    m_Label.RemoveLine();
    if (!m_Label.SetLine(color, nullptr, 0)) return 0;
  } else if (m_dLineLength != 0.0) {
    m_LinePoint[0] = 0;
    // One point straight below the sign: a length of 25 gives (0, -25, 0), the middle coordinate
    // being the height.
    m_LinePoint[1] = -m_dLineLength;
    m_LinePoint[2] = 0;
    if (!m_Label.SetLine(color, m_LinePoint, 1)) return 0;
  } else {
    m_Label.RemoveLine();
  }
  // These settings are not part of creating the sign, so they are sent again after a rebuild. The
  // first one refused ends the drawing with 0, before the base class draws.
  if (!m_Label.SetLockMode(m_nLockMode) || !m_Label.SetOrientation(m_dYaw, m_dPitch, m_dRoll) ||
      !m_Label.LimitGrowth(m_bLimitGrowth) || !m_Label.SetMinSize(m_nMinSize) ||
      !m_Label.SetMinimumHeight(m_dMinViewingHeight))
    return 0;
  return CAttachmentMoveable::Draw();
}

// --- The record ---

CString CLabel2::GetStringToSave() {
  CArmy2* store = Store();
  // Saving changes the store: the frame file joins its image list, and the index it returns is
  // written below, or -1 without a file or store.
  m_nFrameImageIndex = (!m_strFrameFile.IsEmpty() && store) ? store->AddImage(m_strFrameFile) : -1;
  CString record;
  // Load reads these seven values by position. The %lf format keeps six decimals, so a finer value
  // is rounded: 0.1234567 is written as 0.123457.
  record.Format("%d %d %lf %lf %lf %lf %d", m_nSourceType, m_nSourceIndex, m_dScale, m_dX, m_dY, GetHeight(kHeightOwn, 0),
                m_nHeightType);
  CString part;
  if (m_nHeightType != kHeightAbsolute) {
    part.Format(" (%s) %lf", kTagRelativeHeight, m_dHeight);
    record += part;
  }
  part.Format(" (%s)  %lf %d %d %d %d ", kTagLine, m_dLineLength, m_nLineRed, m_nLineGreen, m_nLineBlue, m_nLineType);
  record += part;
  part.Format(" (%s) %d %d", kTagFrame, m_nFrameImageIndex, m_nFrameIndex);
  record += part;
  part.Format(" (%s) %d %d %d %d %lf", kTagPlacement, m_nPivotVertical, m_nPivotHorizontal, m_nMinSize, m_bLimitGrowth,
              m_dMinViewingHeight);
  record += part;
  if (LockModeHasAngles(m_nLockMode)) {
    part.Format(" (%s) %d %lf %lf %lf", kTagLockMode, m_nLockMode, m_dYaw, m_dPitch, m_dRoll);
    record += part;
  }
  return record + " " + CAttachmentMoveable::GetStringToSave();
}

// Uses a reader of its own, so the caller's place in the leading numbers is not disturbed. ImgSrc
// is looked for first and wins over TextSrc.
int CLabel2::LoadTextIndependent(const CString& record, COrvandelLabel2& description) {
  CProfile profile;
  profile.SetBuffer(record);
  try {
    if (profile.SetLabelInBuffer(CString(kTagImageSource))) {
      CString path;
      profile.GetStringFromBuffer(path);
      m_strImagePath = path;
      return 1;
    }
    if (profile.SetLabelInBuffer(CString(kTagTextSource))) {
      // Read whole before anything changes: a malformed source leaves the
      // description and the store's list as they were.
      COrvandelLabel2 read;
      read.LoadFromBuffer(profile);
      // Text labels set these four when they draw; carrying them over keeps the replacement of the
      // whole description from resetting them.
      read.m_pImagePath = description.m_pImagePath;
      read.m_nTextVerticalAlign = description.m_nTextVerticalAlign;
      read.m_nAlignCode = description.m_nAlignCode;
      read.m_hFont = description.m_hFont;
      description = read;
      if (CArmy2* store = Store()) m_nSourceIndex = store->AddText(description);
      return 1;
    }
  } catch (const CProfileError&) {
    OvWarningMessage(kMsgBadInlineSource);
  }
  return 0;
}

int CLabel2::Load(const CString& record) {
  CProfile profile;
  profile.SetBuffer(record);
  // The leading numbers: their errors pass to the caller.
  m_nSourceType = LeadingInt(profile);
  m_nSourceIndex = LeadingInt(profile);
  if (m_nSourceIndex < 0) return 0;
  CArmy2* store = Store();
  if (m_nSourceType == kSourceText) {
    // An inline text comes first, then the store's entry by index, and a text found in neither
    // fails the load. An image label instead goes on with the path the store gives, or an empty
    // one without a store.
    if (!LoadTextIndependent(record, m_Description) && !(store && store->GetText(m_nSourceIndex, m_Description)))
      return 0;
  } else if (m_nSourceType == kSourceImage || m_nSourceType == kSourceAnimation) {
    if (!LoadTextIndependent(record, m_Description)) m_strImagePath = store ? store->GetImage(m_nSourceIndex) : CString();
  }
  m_dScale = LeadingDouble(profile);
  double x = LeadingDouble(profile);
  double y = LeadingDouble(profile);
  CUnits::ConvertCoord(x, y, 1);
  m_dX = x;
  m_dY = y;
  const double height = LeadingDouble(profile);
  int heightType = LeadingInt(profile);
  // An unknown type falls back to height above terrain, and the height read before it is then
  // filed as relative.
  if (!IsValidHeightType(heightType)) heightType = kHeightAboveTerrain;
  m_nHeightType = heightType;
  (heightType == kHeightAbsolute ? m_dAbsHeight : m_dHeight) = height;

  if (profile.SetLabelInBuffer(CString(kTagLine))) {
    const bool read = TryReadDouble(profile, m_dLineLength) && TryReadInt(profile, m_nLineRed) &&
                      TryReadInt(profile, m_nLineGreen) && TryReadInt(profile, m_nLineBlue) &&
                      TryReadInt(profile, m_nLineType);
    // A length that is no number would hang the line nowhere: it counts as
    // unreadable and gives no line.
    if (!read || !std::isfinite(m_dLineLength)) {
      if (!std::isfinite(m_dLineLength)) m_dLineLength = 0.0;
      m_nLineRed = m_nLineGreen = m_nLineBlue = 255;
      m_nLineType = 0;
    }
  } else {
    m_nSourceType = kSourceText;
    m_nLineRed = m_nLineGreen = m_nLineBlue = 255;
    m_nLineType = 0;
  }
  GetLineColor();

  // The inline file is added to the store to get an index, because the subclasses look the frame
  // file up by index after this load. A (Frm) part read next replaces that index.
  if (profile.SetLabelInBuffer(CString(kTagFrameSource))) {
    CString file;
    if (TryReadString(profile, file)) {
      m_strFrameFile = file;
      m_nFrameImageIndex = store ? store->AddImage(file) : -1;
      TryReadInt(profile, m_nFrameIndex);
    }
  }
  if (profile.SetLabelInBuffer(CString(kTagFrame))) {
    if (TryReadInt(profile, m_nFrameImageIndex)) TryReadInt(profile, m_nFrameIndex);
  }

  bool placed = false;
  if (profile.SetLabelInBuffer(CString(kTagPlacement))) {
    // Read into locals and copied once the five values are all good, so a part cut short changes
    // none of the fields.
    int vertical = 0, horizontal = 0, minSize = 0, limit = 0;
    double minHeight = 0;
    placed = TryReadInt(profile, vertical) && TryReadInt(profile, horizontal) && TryReadInt(profile, minSize) &&
             TryReadInt(profile, limit) && TryReadDouble(profile, minHeight) && std::isfinite(minHeight);
    if (placed) {
      // Stored as written: the engine centres the sign on any code but 0
      // and 1, as a project made elsewhere expects.
      m_nPivotVertical = vertical;
      m_nPivotHorizontal = horizontal;
      m_nMinSize = minSize;
      m_bLimitGrowth = limit;
      m_dMinViewingHeight = minHeight;
    }
  }
  // Without a usable placement part the growth limit follows the source, 1 for text and 0
  // otherwise; pivots, minimum size and viewing height keep what they had.
  if (!placed) m_bLimitGrowth = m_nSourceType == kSourceText ? 1 : 0;

  bool locked = false;
  if (profile.SetLabelInBuffer(CString(kTagLockMode))) {
    int mode = 0;
    double yaw = 0, pitch = 0, roll = 0;
    // Modes outside 1 to 4 carry no angles and load with zeros. For the others a missing or
    // non-finite angle drops the mode too, giving mode 0.
    locked = TryReadInt(profile, mode);
    if (locked && LockModeHasAngles(mode))
      locked = TryReadDouble(profile, yaw) && TryReadDouble(profile, pitch) && TryReadDouble(profile, roll) &&
               std::isfinite(yaw) && std::isfinite(pitch) && std::isfinite(roll);
    if (locked) {
      m_nLockMode = mode;
      m_dYaw = yaw;
      m_dPitch = pitch;
      m_dRoll = roll;
    }
  }
  if (!locked) {
    m_nLockMode = 0;
    m_dYaw = m_dPitch = m_dRoll = 0;
  }
  return CAttachmentMoveable::Load(record);
}
