/*
 * Holds a vehicle that follows a list of waypoints and shows it as a model, a picture label or a
 * text label. The appearance setters change a field and call Draw, which rebuilds the look where
 * needed, then scales it and places it through SetPosition. LoadRecord and GetStringToSave read
 * and write the same text layout, so a change to one needs the matching change in the other.
 * Models, pictures and texts are registered in the object store, and the record names them by
 * index. The waypoint arrays run in parallel and may be longer than m_nPointCount, which alone
 * says how many points are real.
 */
#include "app/objects/vehicles/Vehicle3.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "app/base/geometry/Geometry.h"
#include "app/base/project/Profile.h"
#include "app/base/project/ProfileItems.h"
#include "app/base/shared/Messages.h"
#include "app/base/shared/Paths.h"
#include "app/base/units/Units.h"
#include "app/objects/moveable/BaseRecordReader.h"
#include "app/objects/seams/ObjectStoreServices.h"
#include "app/objects/store/Army2.h"
#include "wximpl/util/Win32Util.h"

namespace {

// GetStringToSave writes the first three labels in round brackets, and LoadRecord looks them up by
// the same names. The three source labels are read by LoadInline only.
constexpr const char* kTagRoundTrip = "Rnt";
constexpr const char* kTagSpeeds = "NDP";
constexpr const char* kTagFlip = "FT";
constexpr const char* kTagImageSource = "ImgSrc";
constexpr const char* kTagModelSource = "MdlSrc";
constexpr const char* kTagTextSource = "TextSrc";
constexpr unsigned kWarningStyle = 32;
constexpr double kTenMetresAboveGround = -7999990.0;
// A height below this limit is taken to be in the engine's ground form already, that is, with
// kRelativeMarker subtracted. SetPosition passes such a height on unchanged, and GetNextCoord adds
// the marker back to it.
constexpr double kGroundFormLimit = -4000000.0;

struct tStyleDefaults {
  double speed, rollRate, maxRoll, acceleration, turnRate;
};
constexpr tStyleDefaults kGround{12.5, 50.0, 0.0, 10.0, 50.0};
constexpr tStyleDefaults kAerial{100.0, 180.0, 65.0, 30.0, 60.0};

// A number item of the record's leading part: the text layer's error when
// it is malformed, and false when it is not finite.
bool LeadingDouble(CProfile& profile, double& value) {
  profile.GetDoubleFromBuffer(&value);
  return std::isfinite(value);
}

int ColorComponent(double fraction) { return static_cast<int>(fraction * 255); }

}  // namespace

CVehicle3::CVehicle3(int kind, int comm)
    : CAttachmentMoveable(kind), m_Model(GetLomixCallback()), m_Label(GetLomixCallback()), m_bCommObject(comm) {
  m_dwFlags = kFlags;
  m_strPropertyCaption = "Dynamic Object";
  m_strName = OvMakeIndexedName("New Dynamic Object");
  m_bStandsStill = 0;
  // The parameters must be set before the lines below, which copy the default speed into the
  // destination speed and the speed array. The 100 elements are spare room and do not count as
  // waypoints.
  InitParameters(1);
  m_dDestSpeed = m_dDefaultSpeed;
  m_arrX.assign(100, 0.0);
  m_arrY.assign(100, 0.0);
  m_arrHeight.assign(100, 0.0);
  m_arrTime.assign(100, 0.0);
  m_arrSpeed.assign(100, m_dDefaultSpeed);
}

CVehicle3::~CVehicle3() {
  if (m_Model.GetInstance()) m_Model.Destroy();
  if (m_Label.GetInstance()) m_Label.Destroy();
}

// Null when there is no store or it is of another type, so callers test the result before they use
// it.
CArmy2* CVehicle3::Store() { return dynamic_cast<CArmy2*>(ObjectStore()); }

void CVehicle3::InitParameters(int all) {
  // Any style other than ground takes the aerial values. With all at 0 the acceleration and turn
  // rate stay as they are, which is how LoadRecord keeps the ones it has read.
  const tStyleDefaults& values = m_nMotionStyle == kMotionGround ? kGround : kAerial;
  m_dDefaultSpeed = values.speed;
  m_dRollRate = values.rollRate;
  m_dMaxRoll = values.maxRoll;
  if (!all) return;
  m_dAcceleration = values.acceleration;
  m_dTurnRate = values.turnRate;
}

CString CVehicle3::GetType() {
  return CString(m_nMotionStyle == kMotionGround ? "Ground Vehicle" : "Aerial Vehicle");
}

void CVehicle3::Show(int show) {
  CAttachmentMoveable::Show(show);
  if (m_Model.GetInstance())
    m_Model.Show(show);
  else if (m_Label.GetInstance())
    m_Label.Show(show);
}

int CVehicle3::IsValid() {
  // A vehicle whose look is none counts as valid without an instance; with any other look, a
  // failed creation makes it invalid.
  return m_Model.GetInstance() || m_Label.GetInstance() || m_nObjectType == kLookNone ? 1 : 0;
}

// One instance: the walk's cursor ends whatever it started at, and the
// instance is the model's, else the label's.
void* CVehicle3::GetNextInstance(int& cursor) const {
  cursor = 0;
  if (m_Model.GetInstance()) return m_Model.GetInstance();
  return m_Label.GetInstance();
}

void CVehicle3::GetMinMaxBox(_LomixVec& min, _LomixVec& max) {
  min = _LomixVec{0, 0, 0};
  max = _LomixVec{0, 0, 0};
  if (m_Model.GetInstance()) {
    m_Model.GetWorldBox(&min, &max);
  } else if (m_Label.GetInstance()) {
    double width = 0, height = 0;
    m_Label.GetSize(&width, &height);
    // A label has no world box here, so the answer is its size measured from the origin with no
    // depth. Without any look both corners stay at zero.
    max = _LomixVec{width, height, 0};
  }
}

int CVehicle3::GetExposureQuality(double* seconds) {
  if (m_Model.GetInstance()) return m_Model.GetExposureTime(seconds) ? 1 : 0;
  return m_Label.GetExposureTime(seconds) ? 1 : 0;
}

int CVehicle3::ResetExposureQuality() {
  if (m_Model.GetInstance()) return m_Model.ResetExposureTime() ? 1 : 0;
  return m_Label.ResetExposureTime() ? 1 : 0;
}

CMoveable2* CVehicle3::CreateCopy(int kind) { return CMoveable2::CreateCopy(new CVehicle3(kind, 0)); }

// --- Placing the look ---

int CVehicle3::SetPosition(double x, double y, double height, double yaw, double pitch, double roll) {
  // The pose is stored first because in the normal creation state the engine height below comes
  // from the stored heights, not from the argument.
  StorePose(x, y, height, yaw, pitch, roll);
  double engineHeight = 0;
  if (m_nCreationState == kCreationNormal && m_nMotionStyle != kMotionGround) {
    // A vehicle that is not a ground one, has a relative height type and is at or below zero
    // height is given the fixed ten-metre value instead of its absolute height.
    engineHeight = m_nHeightType != kHeightAbsolute && GetHeight(0) <= 0 ? kTenMetresAboveGround : m_dAbsHeight;
  } else if (m_nCreationState == kCreationNormal) {
    // A height still in plain metres is turned into the engine's ground form by subtracting the
    // marker; one that is already below the limit must not have it subtracted twice.
    engineHeight = m_dHeight < kGroundFormLimit ? m_dHeight : m_dHeight - kRelativeMarker;
  } else {
    engineHeight = m_nHeightType == kHeightAbsolute ? height : height - kRelativeMarker;
  }
  if (m_nObjectType == kLookModel) {
    if (m_Model.GetInstance()) {
      // The engine takes the height as its second coordinate, so y goes last. The same order holds
      // for the labels and for the aiming call in Restart.
      m_Model.SetPosition(x, engineHeight, y);
      m_Model.SetOrientation(yaw, pitch, roll);
    }
  } else if (m_Label.GetInstance()) {
    m_Label.SetPosition(x, engineHeight, y);
    m_Label.SetOrientation(yaw, pitch, roll);
  }
  return 1;
}

// --- Height type ---

int CVehicle3::SetHeightType(int type, int /*keep*/, int accuracy) {
  if (!IsValidHeightType(type)) return 0;
  const int previous = m_nHeightType;
  m_nHeightType = type;
  if (previous == type) return 1;
  const bool toAbsolute = type == kHeightAbsolute;
  // Numbers are converted only when the change goes to or from absolute heights. Between two
  // relative types the stored heights keep their values and only the type changes.
  if (previous == kHeightAbsolute || toAbsolute) {
    Show(0);
    if (toAbsolute) {
      m_dAbsHeight = m_dHeight;
      OvConvertHeight(1, m_dX, m_dY, &m_dAbsHeight, accuracy);
    } else {
      m_dHeight = m_dAbsHeight;
      OvConvertHeight(0, m_dX, m_dY, &m_dHeight, accuracy);
    }
    Show(1);
    // Waypoint heights are kept in the vehicle's own height type, so they are converted too, each
    // at its own x and y.
    for (int i = 0; i < m_nPointCount; ++i) OvConvertHeight(toAbsolute ? 1 : 0, m_arrX[i], m_arrY[i], &m_arrHeight[i], accuracy);
  }
  Draw();
  return 1;
}

// --- Waypoints ---

int CVehicle3::AddTargetPoint(double x, double y, double height, double speed, int index) {
  // DBL_MAX asks for the default speed and index -1 appends. An index equal to the count is
  // allowed and also appends; anything beyond it is refused with 0.
  if (speed == DBL_MAX) speed = m_dDefaultSpeed;
  if (index == -1) index = m_nPointCount;
  if (index < 0 || index > m_nPointCount) return 0;
  // The arrays keep their spare elements beyond the counted points.
  auto insert = [&](std::vector<double>& values, double value) {
    // The spare elements are cut off first, so that the insertion is made among real points only.
    // With 2 points and index 2 the vector shrinks to 2, grows to 3 and is then filled up to 100
    // again.
    values.resize(static_cast<size_t>(m_nPointCount));
    values.insert(values.begin() + index, value);
    if (values.size() < 100) values.resize(100, 0.0);
  };
  insert(m_arrX, x);
  insert(m_arrY, y);
  insert(m_arrHeight, height);
  insert(m_arrSpeed, speed);
  if (m_arrTime.size() < static_cast<size_t>(m_nPointCount + 1)) m_arrTime.resize(static_cast<size_t>(m_nPointCount + 1), 0.0);
  // The count goes up only after all four insertions, because each of them trims its array to the
  // old count.
  ++m_nPointCount;
  return 1;
}

void CVehicle3::DeleteWaypoint(int index) {
  if (m_nPointCount <= 0 || index < 0 || index >= m_nPointCount) return;
  for (std::vector<double>* values : {&m_arrX, &m_arrY, &m_arrHeight, &m_arrSpeed})
    values->erase(values->begin() + index);
  --m_nPointCount;
  // The path stays sound: below two waypoints the vehicle stands as one
  // that never started; a target past the end wraps on a round trip and
  // ends a one-way path.
  if (m_nPointCount < 2) {
    m_nTargetPoint = -1;
    m_bPathEnded = 0;
    return;
  }
  // Points behind the removed one move down by one: with target 3, removing point 1 makes it 2. If
  // the target itself is removed, its index stays and now means the point that followed it.
  if (m_nTargetPoint > index) --m_nTargetPoint;
  if (m_nTargetPoint >= m_nPointCount) {
    if (m_bRoundTrip) {
      m_nTargetPoint = 0;
    } else {
      m_nTargetPoint = m_nPointCount - 1;
      m_bPathEnded = 1;
    }
  }
  if (m_nTargetPoint >= 0) {
    // The destination fields are copies of the target waypoint, so they are loaded again. The
    // previous distance was measured to the old destination and is reset with them. A target of -1
    // means the vehicle has not started, and nothing is loaded.
    m_dDestX = m_arrX[m_nTargetPoint];
    m_dDestY = m_arrY[m_nTargetPoint];
    m_dDestHeight = m_arrHeight[m_nTargetPoint];
    m_dDestSpeed = m_arrSpeed[m_nTargetPoint];
    m_dPrevDistance = kNewDestinationDistance;
    m_bApproaching = 0;
  }
}

void CVehicle3::Restart(int index) {
  // Without two waypoints there is no leg to aim along, and without any the
  // target's modulo would divide by zero: the vehicle stays as it is.
  if (m_nPointCount < 2) return;
  if (index < 0 || index >= m_nPointCount) index = 0;
  m_bPathEnded = 0;
  // The vehicle is put on waypoint index and heads for the next one, wrapping at the end: with 4
  // points, index 3 gives target 0.
  m_nTargetPoint = (index + 1) % m_nPointCount;
  const int next = m_nTargetPoint;
  m_dSpeed = m_arrSpeed[index];
  double pitch = 0, yaw = 0;
  OvLomixGeoAim(m_arrX[index], m_arrHeight[index], m_arrY[index], m_arrX[next], m_arrHeight[next], m_arrY[next],
                &pitch, &yaw, 0);
  SetPosition(m_arrX[index], m_arrY[index], m_arrHeight[index], yaw, pitch, 0);
  m_dPrevDistance = kNewDestinationDistance;
  m_bApproaching = 0;
}

int CVehicle3::GetNextCoord(int& pos, const CString& list, double& x, double& y, double& h) {
  const std::string text = static_cast<const char*>(list);
  const int length = static_cast<int>(text.size());
  if (pos == 0) {
    // pos is the position of the comma in front of the next triple, and 0 means the first call, so
    // whatever stands before the first comma is skipped. In "2 ,1 2 3,4 5 6" the first call reads
    // 1 2 3 and leaves pos at 8, the second reads 4 5 6 and leaves it at the length 14, and the
    // third answers -1.
    const size_t comma = text.find(',');
    pos = comma == std::string::npos ? length : static_cast<int>(comma);
  }
  if (pos < 0 || pos >= length) return -1;
  const std::string rest = text.substr(static_cast<size_t>(pos) + 1);
  // Fewer than three numbers end the walk with -1; x, y and h may then hold part of a triple, and
  // pos stays where it was.
  if (std::sscanf(rest.c_str(), "%lf %lf %lf", &x, &y, &h) < 3) return -1;
  CUnits::ConvertCoord(x, y, 1);
  if (h < kGroundFormLimit) h += kRelativeMarker;
  const size_t comma = rest.find(',');
  if (comma == std::string::npos) return pos = length;
  pos = pos + 1 + static_cast<int>(comma);
  return pos;
}

// --- Pose, destination and factory ---

void CVehicle3::JumpToPosition(double x, double y, double height, double yaw, double pitch, double roll) {
  // Only the stored pose changes; unlike SetPosition, this does not move the model or label. The
  // shorter form below also leaves height, pitch and roll as they were.
  StorePose(x, y, height, yaw, pitch, roll);
}

void CVehicle3::JumpToPosition(double x, double y, double yaw) {
  m_dX = x;
  m_dY = y;
  m_dYaw = yaw;
}

void CVehicle3::SetDestination(double x, double y, double height, double speed) {
  m_dDestX = x;
  m_dDestY = y;
  m_dDestHeight = height;
  m_dDestSpeed = speed;
}

int CVehicle3::ComCreateVehicle(int style, int type, CString source, double scale, int heightType, long parent,
                                CString name, CVehicle3** out) {
  if (out) *out = nullptr;
  auto vehicle = std::make_unique<CVehicle3>(1, 0);
  // Each setter below calls Draw, which returns at once while redraw is off. The look is therefore
  // built once, by the Draw further down, when source, height type and scale are all known.
  vehicle->SetRedraw(0);
  vehicle->SetMotionStyle(style);
  vehicle->SetObjectType(type);
  if (type == kLookModel || type == kLookPicture) {
    vehicle->SetFileName(source);
    if (name.IsEmpty()) {
      char title[_MAX_FNAME] = "";
      // An unnamed vehicle is called after its file without folder and extension, so
      // "models\truck.dae" gives "truck". Text looks use the text itself, and an empty name after
      // that falls back to the constructor's.
      _splitpath(source, nullptr, nullptr, title, nullptr);
      name = title;
    }
  } else if (type == kLookText) {
    vehicle->SetText(source);
    if (name.IsEmpty()) name = source;
  }
  vehicle->SetHeightType(heightType, 1, 2);
  if (name.IsEmpty()) name = vehicle->m_strName;
  const unsigned long group = parent == 0 ? kTreeRoot : static_cast<unsigned long>(parent);
  vehicle->CAttachmentMoveable::Init(name, group, CString(), vehicle->m_dRadius, -1);
  // A scale that is no finite number leaves the look at its own size.
  if (std::isfinite(scale)) vehicle->m_dScale = scale;
  vehicle->Draw();
  vehicle->SetRedraw(1);
  if (CArmy2* store = Store()) store->AddToArmy(vehicle.get(), nullptr);
  // Until this point the unique_ptr frees the vehicle if something throws. From here on it is a
  // plain pointer, held by the store and handed to the caller through out.
  CVehicle3* made = vehicle.release();
  if (out) *out = made;
  return 0;
}

// --- Appearance ---

void CVehicle3::SetFileName(const CString& path) {
  // Draw compares this path with the loaded one, so setting the same path again does not load the
  // file a second time.
  m_strSource = path;
  Draw();
}

void CVehicle3::SetScale(double scale) {
  m_dScale = scale;
  Draw();
}

void CVehicle3::SetText(const CString& text) {
  m_TextDesc.SetText(text);
  Draw();
}

void CVehicle3::SetFgColor(unsigned long color) {
  // Red sits in the lowest byte and blue in the third. Dividing by 256 turns 0xFF into about
  // 0.996, so a component stays below 1.
  m_TextDesc.m_dTextRed = static_cast<double>(color & 0xFF) / 256;
  m_TextDesc.m_dTextGreen = static_cast<double>((color >> 8) & 0xFF) / 256;
  m_TextDesc.m_dTextBlue = static_cast<double>((color >> 16) & 0xFF) / 256;
  Draw();
}

unsigned long CVehicle3::GetFgColor() const {
  return static_cast<unsigned long>(ColorComponent(m_TextDesc.m_dTextRed) |
                                    ColorComponent(m_TextDesc.m_dTextGreen) << 8 |
                                    ColorComponent(m_TextDesc.m_dTextBlue) << 16);
}

void CVehicle3::SetBgColor(unsigned long color) {
  m_TextDesc.m_dBackRed = static_cast<double>(color & 0xFF) / 256;
  m_TextDesc.m_dBackGreen = static_cast<double>((color >> 8) & 0xFF) / 256;
  m_TextDesc.m_dBackBlue = static_cast<double>((color >> 16) & 0xFF) / 256;
  Draw();
}

unsigned long CVehicle3::GetBgColor() const {
  return static_cast<unsigned long>(ColorComponent(m_TextDesc.m_dBackRed) |
                                    ColorComponent(m_TextDesc.m_dBackGreen) << 8 |
                                    ColorComponent(m_TextDesc.m_dBackBlue) << 16);
}

void CVehicle3::MakeFont() {
  CArmy2* store = Store();
  // The handle depends on name, size and style, so it is asked for again when one of those it was
  // made from changes. Without a store there is no font manager and the handle becomes null.
  m_TextDesc.m_hFont = store ? store->GetFontManager().GetFont(m_TextDesc.m_strFontName, m_TextDesc.m_nFontSize,
                                                               m_TextDesc.m_bBold, m_TextDesc.m_bItalic,
                                                               m_TextDesc.m_bUnderline)
                             : nullptr;
}

void CVehicle3::SetFontName(const CString& name) {
  m_TextDesc.m_strFontName = name;
  MakeFont();
  Draw();
}

void CVehicle3::SetFontSize(int size) {
  // Zero and sizes above 200 are ignored and the old size stays. Negative sizes pass, as the font
  // manager reads them as character heights.
  if (size == 0 || size > 200) return;
  m_TextDesc.m_nFontSize = size;
  MakeFont();
  Draw();
}

void CVehicle3::SetFontStyle(unsigned long style) {
  m_TextDesc.m_bBold = static_cast<int>(style & 1);
  // The flags keep their bit values, so italic is stored as 2 and underline as 4. Test them for
  // non-zero, as GetFontStyle does: style 6 is stored as 0, 2 and 4 and read back as 6.
  m_TextDesc.m_bItalic = static_cast<int>(style & 2);
  m_TextDesc.m_bUnderline = static_cast<int>(style & 4);
  Draw();
}

unsigned long CVehicle3::GetFontStyle() const {
  return (m_TextDesc.m_bBold ? 1u : 0u) | (m_TextDesc.m_bItalic ? 2u : 0u) | (m_TextDesc.m_bUnderline ? 4u : 0u);
}

void CVehicle3::SetBgOpacity(double opacity) {
  m_TextDesc.m_dBackOpacity = opacity;
  Draw();
}

void CVehicle3::SetMotionStyle(int style) {
  m_nMotionStyle = style;
  Draw();
}

void CVehicle3::SetObjectType(int look) {
  m_nObjectType = look;
  Draw();
}

// --- The look ---

bool CVehicle3::MakeTextLabel(double x, double height, double y) {
  m_TextDesc.m_pImagePath = nullptr;
  m_TextDesc.m_nTextVerticalAlign = 2;
  m_TextDesc.m_nAlignCode = 22;
  if (!m_TextDesc.m_hFont) MakeFont();
  // The record points into this string, so it has to live until CreateTextLabel has returned. A
  // description without text passes a null pointer instead of an empty string.
  std::string text = static_cast<const char*>(m_TextDesc.GetText());
  _LomixLabel record;
  record.text = m_TextDesc.HasText() ? text.data() : nullptr;
  record.textRed = m_TextDesc.m_dTextRed;
  record.textGreen = m_TextDesc.m_dTextGreen;
  record.textBlue = m_TextDesc.m_dTextBlue;
  record.backRed = m_TextDesc.m_dBackRed;
  record.backGreen = m_TextDesc.m_dBackGreen;
  record.backBlue = m_TextDesc.m_dBackBlue;
  record.backOpacity = m_TextDesc.m_dBackOpacity;
  record.imagePath = nullptr;
  record.fixedWidth = m_TextDesc.m_nFirst;
  record.fixedHeight = m_TextDesc.m_nSecond;
  record.verticalCode = m_TextDesc.m_nTextVerticalAlign;
  record.horizontalCode = m_TextDesc.m_nAlignCode;
  record.font = reinterpret_cast<unsigned long>(m_TextDesc.m_hFont);
  return m_Label.CreateTextLabel(&record, x, height, y, m_dScale, 1, 2, LomixLabelFrame{});
}

int CVehicle3::Draw() {
  // Lets a caller change several fields with redraw off and pay for a single rebuild afterwards.
  if (!m_bRedraw) return 1;
  const bool normal = m_nCreationState == kCreationNormal;
  // An empty path falls back to the last one that loaded for this look, so switching from picture
  // to model can bring the earlier model back.
  if (m_nObjectType == kLookModel && m_strSource.IsEmpty()) m_strSource = m_strModelSource;
  if (m_nObjectType == kLookPicture && m_strSource.IsEmpty()) m_strSource = m_strPictureSource;
  if (m_nObjectType == kLookNone) m_strLoadedSource.Empty();
  if (m_nObjectType != kLookModel && m_Model.GetInstance()) {
    // The path belonged to the model being dropped and must not be taken for a picture's. Outside
    // the normal creation state the last picture path is put back, and the loaded path is emptied
    // so that the load below runs.
    m_strSource.Empty();
    m_Model.Destroy();
    if (m_nObjectType == kLookPicture && !m_strPictureSource.IsEmpty() && !normal) {
      m_strSource = m_strPictureSource;
      m_strLoadedSource.Empty();
    }
  }
  // This is also true for a text look, so a text label is destroyed here and built anew on every
  // Draw.
  if (m_nObjectType != kLookPicture && m_Label.GetInstance()) {
    m_strSource.Empty();
    m_Label.Destroy();
    if (m_nObjectType == kLookModel && !m_strModelSource.IsEmpty() && !normal) {
      m_strSource = m_strModelSource;
      m_strLoadedSource.Empty();
    }
  }
  const bool fileLook = m_nObjectType == kLookModel || m_nObjectType == kLookPicture;
  if (fileLook && m_strSource.IsEmpty() && !normal) return 0;
  // The file is loaded only when the path or the flip setting differs from what was loaded last.
  // Changes of scale, range or pose go straight to the steps at the end.
  if (fileLook && (m_strSource != m_strLoadedSource || m_bCreatedFlipTexture != m_bFlipTexture)) {
    if (m_nObjectType == kLookModel) {
      m_Label.Destroy();
      // The model is created at the origin with scale 1; its real scale and pose are applied
      // further down. If creation fails, both paths are emptied, and the vehicle stays without a
      // look although the answer is 1.
      if (!m_Model.Create(m_strSource, 1.0, 0, 0, 0, 0, 0, 0, m_bFlipTexture, 1)) {
        m_strSource.Empty();
        m_strLoadedSource.Empty();
        return 1;
      }
      m_strModelSource = m_strSource;
      m_bCreatedFlipTexture = m_bFlipTexture;
    } else if (m_bCreatedFlipTexture == m_bFlipTexture) {
      m_Model.Destroy();
      if (!m_Label.CreatePictureLabel(m_strSource, m_dScale, 0, 0, 0, 1, 2, LomixLabelFrame{})) {
        m_strSource.Empty();
        m_strLoadedSource.Empty();
        return 1;
      }
      m_strPictureSource = m_strSource;
    }
    m_strLoadedSource = m_strSource;
  }
  if (m_nObjectType == kLookText) {
    m_Model.Destroy();
    // Zeroed before each build, since MakeTextLabel passes them on as the label's fixed width and
    // height.
    m_TextDesc.m_nFirst = 0;
    m_TextDesc.m_nSecond = 0;
    MakeTextLabel(0, 0, 0);
  }
  if (m_Model.GetInstance()) {
    m_Model.SetMinMaxVisibilityDistance(m_dMinVisDist, m_dMaxVisDist);
    m_Model.Scale(m_dScale);
    // Placing comes after creation because the look was made at the origin. The stored pose is
    // used, so a pose set by JumpToPosition takes effect here.
    SetPosition(m_dX, m_dY, GetHeight(kHeightOwn), m_dYaw, m_dPitch, m_dRoll);
  } else if (m_Label.GetInstance()) {
    m_Label.SetMinMaxVisibilityDistance(m_dMinVisDist, m_dMaxVisDist);
    m_Label.Scale(m_dScale);
    SetPosition(m_dX, m_dY, GetHeight(kHeightOwn), m_dYaw, m_dPitch, m_dRoll);
  }
  CAttachmentMoveable::Draw();
  return 1;
}

// --- The record ---

int CVehicle3::Load(const CString& record) {
  try {
    return LoadRecord(record);
  } catch (const CProfileError&) {
    // One unreadable vehicle must not end the project's load: the reader
    // of the section treats the 0 as any failing record.
    CString text;
    text.Format("The %s record of \"%s\" could not be read and is skipped: %s",
                m_bCommObject ? "COMM_OBJECTS" : "DYNAMIC_OBJECTS", static_cast<const char*>(m_strName),
                static_cast<const char*>(record));
    OvWarningMessage(text, kWarningStyle);
    return 0;
  }
}

void CVehicle3::LoadInline(const CString& record) {
  CArmy2* store = Store();
  if (!store) return;
  CProfile profile;
  profile.SetBuffer(record);
  try {
    CString path;
    if (profile.SetLabelInBuffer(CString(kTagImageSource))) {
      profile.GetStringFromBuffer(path);
      // The index the store answers replaces the one from the record's leading part. Only the
      // first label found counts, in the order image, model, text; with none of them the leading
      // index stands.
      m_nResourceIndex = store->AddImage(path);
    } else if (profile.SetLabelInBuffer(CString(kTagModelSource))) {
      profile.GetStringFromBuffer(path);
      m_nResourceIndex = store->AddModel(path, 0);
    } else if (profile.SetLabelInBuffer(CString(kTagTextSource))) {
      COrvandelLabel2 read;
      read.LoadFromBuffer(profile);
      m_nResourceIndex = store->AddText(read);
    }
  } catch (const CProfileError&) {
    // An unreadable inline source only warns. The index read earlier stays, and LoadRecord goes on
    // with it.
    OvWarningMessage(kMsgBadInlineSource);
  }
}

int CVehicle3::LoadRecord(const CString& record) {
  CProfile profile;
  profile.SetBuffer(record);
  // The leading numbers go into locals first, so a record refused for a bad number or for fewer
  // than two waypoints leaves the vehicle's fields as they were. Later refusals leave a partly
  // loaded vehicle.
  int style = 0, look = 0, index = -1, heightType = 0, count = 0;
  double scale = 0, defaultSpeed = 0, turnRate = 0;
  profile.GetIntegerFromBuffer(&style);
  profile.GetIntegerFromBuffer(&look);
  profile.GetIntegerFromBuffer(&index);
  if (!LeadingDouble(profile, scale)) return 0;
  profile.GetIntegerFromBuffer(&heightType);
  if (!LeadingDouble(profile, defaultSpeed) || !LeadingDouble(profile, turnRate)) return 0;
  profile.GetIntegerFromBuffer(&count);
  if (count < 2) return 0;
  m_nMotionStyle = style;
  // Undoes the codes that GetStringToSave writes: 3 for text, 7 for a picture and 99 for no look.
  // Any other number is taken as the look itself.
  m_nObjectType = look == 3 ? kLookText : look == 7 ? kLookPicture : look == 99 ? kLookNone : look;
  m_dScale = scale;
  m_nHeightType = IsValidHeightType(heightType) ? heightType : kHeightAboveTerrain;
  m_dDefaultSpeed = defaultSpeed;
  m_dTurnRate = turnRate;
  m_dDestSpeed = m_dDefaultSpeed;
  m_nResourceIndex = index;
  for (int i = 0; i < count; ++i) {
    double x = 0, y = 0, height = 0;
    try {
      profile.GetDoubleFromBuffer(&x);
      profile.GetDoubleFromBuffer(&y);
      profile.GetDoubleFromBuffer(&height);
    } catch (const CProfileError&) {
      return 0;
    }
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(height)) return 0;
    CUnits::ConvertCoord(x, y, 1);
    // DBL_MAX picks up the default speed set above. The point is appended, so the vehicle must
    // have no waypoints yet; otherwise the speeds read below by index from 0 would land on the
    // wrong points.
    AddTargetPoint(x, y, height, DBL_MAX, -1);
  }

  CProfile tags;
  tags.SetBuffer(record);
  // The label has to be found before its value is read. If either step fails the path counts as a
  // round trip.
  if (!tags.SetLabelInBuffer(CString(kTagRoundTrip)) || !baserecord::ReadInt(tags, m_bRoundTrip)) m_bRoundTrip = 1;
  if (tags.SetLabelInBuffer(CString(kTagSpeeds))) {
    if (!baserecord::ReadDouble(tags, m_dAcceleration)) {
      m_dAcceleration = 30.0;
    } else {
      // An unreadable speed ends the part like an unreadable acceleration
      // (the speeds read so far stay); a speed that is not finite refuses
      // the record, as every other number of it does.
      for (int i = 0; i < count; ++i) {
        double speed = 0;
        if (!TryReadDouble(tags, speed)) {
          m_dAcceleration = 30.0;
          break;
        }
        if (!std::isfinite(speed)) return 0;
        m_arrSpeed[i] = speed;
      }
    }
    // The vehicle starts with the speed of its first waypoint.
    m_dSpeed = m_arrSpeed[0];
  } else {
    for (int i = 0; i < count; ++i) m_arrSpeed[i] = m_dDefaultSpeed;
    m_dSpeed = m_dDefaultSpeed;
  }
  // A missing label means 1, which is why GetStringToSave writes it only for 0.
  if (!tags.SetLabelInBuffer(CString(kTagFlip)) || !baserecord::ReadInt(tags, m_bFlipTexture)) m_bFlipTexture = 1;
  CAttachmentMoveable::Load(record);
  if (!std::isfinite(m_dX) || !std::isfinite(m_dY) || !std::isfinite(m_dHeight) || !std::isfinite(m_dAbsHeight))
    return 0;

  // This must come before the switch, which looks the source up by m_nResourceIndex, and an inline
  // source may change that index.
  LoadInline(record);
  CArmy2* store = Store();
  switch (m_nObjectType) {
    case kLookModel:
      m_strSource = store ? store->GetModel(m_nResourceIndex).m_strName : CString();
      if (m_strSource.IsEmpty()) return 0;
      // Marking the path as loaded keeps the next Draw from loading the file again, as long as the
      // flip setting agrees too.
      m_strLoadedSource = m_strSource;
      m_Model.Create(m_strSource, m_dScale, m_dX, m_dHeight, m_dY, 0, 0, 0, m_bFlipTexture, 1);
      if (m_bCommObject) m_Model.SetPosition(m_dX, m_dHeight, m_dY);
      break;
    case kLookText:
      if (store) store->GetText(m_nResourceIndex, m_TextDesc);
      // The description from the store brings its own font name, size and style, so the handle is
      // made before the label that uses it.
      MakeFont();
      MakeTextLabel(m_dX, m_dHeight, m_dY);
      m_Label.Scale(m_dScale);
      break;
    case kLookPicture:
      m_strSource = store ? store->GetImage(m_nResourceIndex) : CString();
      if (m_strSource.IsEmpty()) return 0;
      m_strLoadedSource = m_strSource;
      m_Label.CreatePictureLabel(m_strSource, m_dScale, m_dX, m_dHeight, m_dY, 1, 2, LomixLabelFrame{});
      m_Label.Scale(m_dScale);
      break;
    default: break;
  }
  if (m_nObjectType == kLookModel)
    m_Model.SetMinMaxVisibilityDistance(m_dMinVisDist, m_dMaxVisDist);
  else
    m_Label.SetMinMaxVisibilityDistance(m_dMinVisDist, m_dMaxVisDist);
  if (m_dRadius == 0) m_dRadius = 50.0;
  // The roll rate and roll limit are not read above and come from the motion style; the 0 keeps
  // the turn rate and acceleration that were.
  InitParameters(0);
  return 1;
}

CString CVehicle3::GetStringToSave() {
  CArmy2* store = Store();
  int lookCode = 0;
  switch (m_nObjectType) {
    // Saving is not a plain read: it registers the source in the store and remembers the index it
    // gets, or -1 without a store.
    case kLookModel: m_nResourceIndex = store ? store->AddModel(m_strSource, 0) : -1; break;
    case kLookText:
      m_nResourceIndex = store ? store->AddText(m_TextDesc) : -1;
      lookCode = 3;
      break;
    case kLookPicture:
      m_nResourceIndex = store ? store->AddImage(m_strSource) : -1;
      lookCode = 7;
      break;
    default:
      m_nResourceIndex = -1;
      lookCode = 99;
      break;
  }
  // A communication vehicle's source name goes into the store's
  // file-object list. Its record keeps the form Load reads (the section
  // tells the two kinds apart), so a saved project loads it again.
  if (m_bCommObject)
    m_nFileObjectIndex = store && !m_strFileObject.IsEmpty() ? store->AddFileObject(m_strFileObject) : -1;
  CString record, part;
  // The order must match the reads at the start of LoadRecord: style, look, index, scale, height
  // type, default speed, turn rate, count. %lf writes six decimals, so finer digits are lost on
  // saving.
  record.Format("%s%d %d %d %lf %d %lf %lf %d", "", m_nMotionStyle, lookCode, m_nResourceIndex, m_dScale, m_nHeightType,
                m_dDefaultSpeed, m_dTurnRate, m_nPointCount);
  for (int i = 0; i < m_nPointCount; ++i) {
    // The comma sets the points apart; a point 1, 2, 3 becomes " , 1.000000 2.000000 3.000000".
    part.Format(" , %lf %lf %lf", m_arrX[i], m_arrY[i], m_arrHeight[i]);
    record += part;
  }
  part.Format(" (%s) %d", kTagRoundTrip, m_bRoundTrip);
  record += part;
  part.Format(" (%s) %lf", kTagSpeeds, m_dAcceleration);
  record += part;
  // One speed for each waypoint follows the acceleration; LoadRecord reads as many as the waypoint
  // count says.
  for (int i = 0; i < m_nPointCount; ++i) {
    part.Format(" %lf", m_arrSpeed[i]);
    record += part;
  }
  if (!m_bFlipTexture) {
    part.Format(" (%s) %d", kTagFlip, m_bFlipTexture);
    record += part;
  }
  // The base class's part closes the record; on loading, CAttachmentMoveable::Load is given the
  // whole text and not just this part.
  return record + " " + CAttachmentMoveable::GetStringToSave();
}
