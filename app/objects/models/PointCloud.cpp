/*
 * Holds a point cloud's settings on top of the static model and passes them to the engine, along
 * with two helper shapes, a cover and a ground flattening, built from the model's box. Load fills
 * the fields from a record and normally ends in Draw, which makes the engine model when the file
 * name differs from the one last created. Palette and slicers are sent at that moment, the point
 * settings on each full Draw. GetStringToSave writes the sections in the layout ReadCloudItems
 * expects, so the two must change together. Engine calls are skipped while the model has no
 * instance.
 */
#include "app/objects/models/PointCloud.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "app/base/geometry/Geometry.h"
#include "app/base/project/Profile.h"
#include "app/base/shared/Paths.h"
#include "app/objects/models/Mat1.h"
#include "app/objects/models/ModelEngine.h"
#include "app/objects/moveable/BaseRecordReader.h"
#include "app/objects/seams/ObjectStoreServices.h"
#include "app/objects/store/Army2.h"
#include "engine/api/geo/LomixGeo.h"
#include "wximpl/file/File.h"

namespace {

constexpr const char* kTagCloud = "CPT";
constexpr const char* kTagBoxes = "CPT_BOXES";
constexpr const char* kTagFlat = "CPT_FLAT";
// Scales the horizontal offsets from the cloud's position: a box edge 10 units away is covered out
// to 12.
constexpr double kCoverFactor = 1.2;
constexpr unsigned long kCloudOptions = 0x32800000ul;

// The default palette, built once from its six ramps: each channel runs
// linearly from the ramp's first colour to its last, rounded to whole
// units.
std::array<uint32_t, CCPT::kPaletteSize> BuildDefaultPalette() {
  struct tRamp {
    int first, last;
    int from[3], to[3];
  };
  static constexpr tRamp kRamps[] = {
      {0, 31, {0, 255, 252}, {12, 0, 255}},      {32, 63, {17, 7, 152}, {152, 7, 140}},
      {64, 95, {191, 15, 207}, {207, 15, 15}},   {96, 155, {255, 0, 0}, {255, 252, 0}},
      {156, 207, {250, 252, 0}, {6, 255, 0}},    {208, 255, {6, 255, 5}, {0, 255, 252}},
  };
  std::array<uint32_t, CCPT::kPaletteSize> palette{};
  // The ramps must cover 0 to 255 without gaps, since an entry outside them would stay 0, and each
  // needs at least two entries to keep the span from being zero. Entry 31 has t = 1 and becomes
  // 0xFF0C00FF.
  for (const tRamp& ramp : kRamps) {
    const int span = ramp.last - ramp.first;
    for (int i = ramp.first; i <= ramp.last; ++i) {
      const double t = double(i - ramp.first) / span;
      uint32_t channel[3];
      for (int c = 0; c < 3; ++c)
        channel[c] = static_cast<uint32_t>(std::lround(ramp.from[c] + (ramp.to[c] - ramp.from[c]) * t));
      palette[i] = 0xFF000000u | channel[0] << 16 | channel[1] << 8 | channel[2];
    }
  }
  return palette;
}

const std::array<uint32_t, CCPT::kPaletteSize> s_DefaultPalette = BuildDefaultPalette();

// The palette percentage of a record's code: v >= 2 gives v - 2, 1 gives
// 35, 0 gives 0 and a negative code 100.
int PercentFromCode(int code) {
  // The writer stores the percentage plus 2, so 35 is saved as 37 and read back as 35.
  if (code >= 2) return code - 2;
  if (code == 1) return 35;
  if (code == 0) return 0;
  return 100;
}

}  // namespace

const uint32_t* CCPT::m_DefaultPal = s_DefaultPalette.data();

// Slicer 0 must exist from the start: ReadCloudItems and GetStringToSave use it without growing
// the array, so the initial size has to be at least 1.
CCPT::CCPT(int kind) : C3DStatic2(kind), m_pSlicers(kInitialSlicers) {
  m_dwFlags = kCloudOptions;
  m_bGroundObject = 0;
  std::copy(s_DefaultPalette.begin(), s_DefaultPalette.end(), m_Palette);
  SetIntensityTable();
}

CCPT::~CCPT() = default;

// --- Palette and intensities ---

int CCPT::SetPalFile(const CString* file) {
  // Null selects the built-in palette. The stored file name is left as it was.
  if (!file) {
    std::copy(s_DefaultPalette.begin(), s_DefaultPalette.end(), m_Palette);
    m_bDefaultPalette = 1;
    return 1;
  }
  // An empty name fails without touching the palette, so a record that names no palette file
  // leaves a new cloud with the default colours.
  if (file->IsEmpty()) return 0;
  CFile input;
  if (!input.Open(*file, CFile::modeRead)) return 0;
  // The whole block is read into a local buffer first; a short or unreadable file therefore leaves
  // the old palette and name in place.
  unsigned char bytes[kPaletteBytes];
  if (input.Seek(kPaletteHeader, CFile::begin) != kPaletteHeader) return 0;
  unsigned int got = 0;
  while (got < sizeof bytes) {
    const unsigned int n = input.Read(bytes + got, sizeof bytes - got);
    if (n == 0 || n > sizeof bytes - got) return 0;  // the end, or -1 for a failed read
    got += n;
  }
  for (int i = 0; i < kPaletteSize; ++i) {
    const unsigned char* entry = bytes + 4 * i;
    // The fourth byte of an entry is ignored and the top byte is set to 0xFF: bytes 1, 2, 3, 9
    // give 0xFF010203.
    m_Palette[i] = 0xFF000000u | uint32_t(entry[0]) << 16 | uint32_t(entry[1]) << 8 | uint32_t(entry[2]);
  }
  m_strPalFile = *file;
  m_bDefaultPalette = 0;
  return 1;
}

// Stretches the range from minimum to maximum over 0 to 255 and holds values outside it at the
// ends. With 50 and 150, entry 50 gives 0, entry 100 gives 127 (127.5 cut off), and entries from
// 150 up give 255.
void CCPT::SetIntensityTable() {
  const double d = double(m_nMaxIntensity) - double(m_nMinIntensity);
  for (int j = 0; j < kPaletteSize; ++j) {
    // Equal limits would divide by zero below, so the table becomes all zeros.
    if (d == 0) {
      m_IntensityTable[j] = 0;
      continue;
    }
    const double above = std::min(double(std::max(j - m_nMinIntensity, 0)), std::trunc(d));
    m_IntensityTable[j] = static_cast<unsigned char>(static_cast<int>(above / d * 255));
  }
}

// The table is rebuilt before SetModelPalette because that call sends it. The explicit send is
// needed, as Draw passes the palette on only when it creates a model. A value of 300 is held to
// 255.
void CCPT::SetMinIntensity(int value) {
  m_nMinIntensity = std::clamp(value, 0, 255);
  SetIntensityTable();
  SetModelPalette();
  Draw();
}

void CCPT::SetMaxIntensity(int value) {
  m_nMaxIntensity = std::clamp(value, 0, 255);
  SetIntensityTable();
  SetModelPalette();
  Draw();
}

int CCPT::SetAutoMinMaxIntensity() {
  void* instance = m_Model.GetInstance();
  if (!instance) return 0;
  // Starts at zero, so if the engine call fills in nothing the total is 0 and the present range
  // stays.
  int histogram[kPaletteSize] = {};
  ModelEngine().CPTGetHistogram(instance, histogram);
  AutoMinMaxIntensity(histogram);
  SetModelPalette();
  return Draw();
}

void CCPT::AutoMinMaxIntensity(const int* histogram) {
  double total = 0;
  for (int i = 0; i < kPaletteSize; ++i) total += histogram[i];
  if (total == 0) return;
  // For 100,000 counted points the noise level is 50 per bin and the tail 3,000 points.
  const double noise = std::trunc(total * 0.0005);
  const double tail = std::trunc(total * 0.03);
  // Walks the bins from start by step until three consecutive bins stand
  // above the noise or the walked sum exceeds the tail; the stop bin.
  const auto walk = [&](int start, int step) {
    int count = 0;
    double sum = 0;
    int bin = start;
    for (; bin >= 0 && bin < kPaletteSize; bin += step) {
      // A bin at or below the noise level restarts the run, so isolated spikes do not end the walk
      // unless the tail sum does.
      count = histogram[bin] > noise ? count + 1 : 0;
      sum += histogram[bin];
      if (count == 3 || sum > tail) break;
    }
    return bin;
  };
  // Stepping back 3 puts the limit just outside the run that stopped the walk: with bins 40, 41
  // and 42 above the noise it stops at 42 and the minimum becomes 39. From the top, 200, 199 and
  // 198 give 201.
  m_nMinIntensity = std::max(walk(0, 1) - 3, 0);
  m_nMaxIntensity = std::min(walk(kPaletteSize - 1, -1) + 3, 255);
  // Happens when the walks pass each other by more than 6 bins; the full range is used then.
  if (m_nMaxIntensity < m_nMinIntensity) {
    m_nMinIntensity = 0;
    m_nMaxIntensity = 255;
  }
  SetIntensityTable();
}

void CCPT::SetModelPalette() {
  void* instance = m_Model.GetInstance();
  if (!instance) return;
  // The engine call takes unsigned long entries, whose width depends on the platform, so the
  // colours are copied one by one instead of passing the array itself.
  unsigned long palette[kPaletteSize];
  for (int i = 0; i < kPaletteSize; ++i) palette[i] = m_Palette[i];
  // The percentage goes out as its remainder to 100: a stored 35 is sent as 65.
  ModelEngine().CPTSetModelPalette(instance, static_cast<_CPT_PALETTE_MODE>(m_nPaletteMode), palette, m_IntensityTable,
                                   m_dPaletteValue1, m_dPaletteValue2, 100 - m_nPalettePercent);
}

// --- Slicers ---

int CCPT::ExpandSlicerArray(int n) {
  // A refused request returns the unchanged count, which is how ReadCloudItems detects it. The
  // limit is compared by subtraction so that a huge n cannot overflow the sum.
  if (n < 0 || n > kMaxSlicers - m_nSlicers) return m_nSlicers;
  while (m_nSlicerCapacity < n + m_nSlicers) m_nSlicerCapacity *= 2;
  // Only room is made here; the caller raises m_nSlicers itself. With 8 places, 7 used and n = 3,
  // doubling gives 16. Resizing may move the slicers, so references to them must not be kept
  // across it.
  m_pSlicers.resize(static_cast<size_t>(m_nSlicerCapacity));
  return n + m_nSlicers;
}

void CCPT::AddModelAllSlicers() {
  void* instance = m_Model.GetInstance();
  if (!instance) return;
  for (int i = 0; i < m_nSlicers; ++i) {
    const CPTSlicer& s = m_pSlicers[i];
    // The last argument is the inverse of the flag: 0 is sent as 1, and any other value as 0.
    ModelEngine().CPTSetAddObjectLimit(instance, -1, s.dFirst[0], s.dFirst[1], s.dFirst[2], s.dSecond[0],
                                       s.dSecond[1], s.dSecond[2], 0.0, s.dAngle, 0.0, s.nFlag == 0 ? 1 : 0);
  }
}

void CCPT::StretchMinMax(_LomixVec& min, _LomixVec& max) {
  const CPTSlicer& slicer = m_pSlicers[m_nCurrentSlicer];
  if (slicer.dAngle == 0) return;
  // Turns the box's four x-z corners by the current slicer's angle and takes the upright box
  // around them; y stays as it is. A box of x -2 to 2 and z -1 to 1 turned by 90 degrees becomes x
  // -1 to 1 and z -2 to 2.
  double corners[4][2] = {{min.x, min.z}, {min.x, max.z}, {max.x, max.z}, {max.x, min.z}};
  for (auto& corner : corners) CMat1::MatRot(corner[0], corner[1], slicer.dAngle * kDegToRad);
  min.x = max.x = corners[0][0];
  min.z = max.z = corners[0][1];
  for (const auto& corner : corners) {
    min.x = std::min(min.x, corner[0]);
    max.x = std::max(max.x, corner[0]);
    min.z = std::min(min.z, corner[1]);
    max.z = std::max(max.z, corner[1]);
  }
}

// --- Geometry of the cover and footprint ---

void CCPT::GetBoundingBox(_LomixVec& min, _LomixVec& max, double factor) {
  // Without a model min and max are not written, so callers must set them beforehand, as
  // GetSelectionBox does.
  if (!m_Model.GetInstance()) return;
  _LomixVec a{0, 0, 0}, b{0, 0, 0};
  m_Model.GetWorldBox(&a, &b);
  CMat1 frame;
  frame.RotZYX(m_dPitch * kDegToRad, m_dYaw * kDegToRad, -m_dRoll * kDegToRad);
  Point3 turned[2];
  const _LomixVec* corners[2] = {&a, &b};
  for (int i = 0; i < 2; ++i) {
    const _LomixVec& c = *corners[i];
    // Offsets are taken from the cloud's position. The factor widens the two horizontal ones only,
    // never the height.
    const Point3 local{SignedDist(c.x, m_dY, m_dX, m_dY) * factor, c.y - OwnHeight(),
                       SignedDist(m_dX, c.z, m_dX, m_dY) * factor};
    // Applies the transpose, which undoes the rotation and brings the world offsets into the
    // cloud's own frame.
    frame.Vec2View(&local, &turned[i]);
  }
  // The turn can swap which corner is the smaller on an axis, so the limits are sorted again.
  min = _LomixVec{std::min(turned[0].x, turned[1].x), std::min(turned[0].y, turned[1].y),
                  std::min(turned[0].z, turned[1].z)};
  max = _LomixVec{std::max(turned[0].x, turned[1].x), std::max(turned[0].y, turned[1].y),
                  std::max(turned[0].z, turned[1].z)};
}

void CCPT::GetSelectionBox(double corners[24], double factor) {
  _LomixVec lo{0, 0, 0}, hi{0, 0, 0};
  GetBoundingBox(lo, hi, factor);
  // Corners 0 to 3 run around the bottom and 4 to 7 around the top in the same order; DrawCover
  // relies on the bottom four coming first.
  const double moves[8][3] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z},
                              {lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
  for (int i = 0; i < 8; ++i) {
    // The move changes these values through their pointers, so each corner starts from a fresh
    // copy of the position. Corner 5 ends up in elements 15 to 17 as x, height, y.
    double x = m_dX, height = OwnHeight(), y = m_dY, yaw = m_dYaw;
    LomixGeoMove(&x, &height, &y, m_dPitch, &yaw, m_dRoll, moves[i][0], moves[i][1], moves[i][2], nullptr);
    corners[3 * i] = x;
    corners[3 * i + 1] = height;
    corners[3 * i + 2] = y;
  }
}

int CCPT::DrawCover() {
  // Dropped before the test, so switching the cover off or losing the model also removes the old
  // shape.
  m_pCover.reset();
  // Without an engine model the cloud has no box to cover.
  if (!m_bCover || !m_Model.GetInstance()) return 0;
  double corners[24];
  GetSelectionBox(corners, kCoverFactor);
  m_pCover = std::make_unique<CLomixPrimitiveVectors>(GetLomixCallback(), 1, 1, 0);
  m_pCover->AddVector(4, corners, 1, 0);
  m_pCover->SetFillMode(1);
  m_pCover->SetDrawingMode(1);
  m_pCover->SetFillColor(0, 0, 0, 1.0);
  m_pCover->SetOutlineColor(0, 0, 0, 1.0);
  return m_pCover->SetMinMaxVisibilityDistance(m_dMinVisDist, m_dMaxVisDist) ? 1 : 0;
}

void CCPT::DrawFlatten() {
  m_pFlatten.reset();
  // Without an engine model the cloud has no box to flatten the ground under.
  if (!m_bFlatten || !m_Model.GetInstance()) return;
  double corners[24];
  GetSelectionBox(corners, kCoverFactor);
  double lowest = corners[1];
  for (int i = 1; i < 8; ++i) lowest = std::min(lowest, corners[3 * i + 1]);
  if (m_nHeightType != kHeightAbsolute) lowest -= kRelativeMarker;
  // A tilted cloud has corners at different heights; all are levelled to the lowest, so corners
  // between 95 and 130 give a flat shape at 95.
  for (int i = 0; i < 8; ++i) corners[3 * i + 1] = lowest;
  // The primitive bridge's base is abstract (its subclasses make the engine
  // shape): the vectors form without pivot mode is the plain one, with the
  // same heights.
  m_pFlatten = std::make_unique<CLomixPrimitiveVectors>(GetLomixCallback(), 1, 0, 0);
  m_pFlatten->AddBuilding(8, corners);
  m_pFlatten->SetDrawingMode(3);
  m_pFlatten->SetMinMaxVisibilityDistance(m_dMinVisDist, m_dMaxVisDist);
}

// --- The engine's location queries ---

int CCPT::GetDefaultLocation(double& x, double& height, double& y) {
  void* instance = m_Model.GetInstance();
  if (!instance) return 0;
  int valid = 0;
  double a = 0, b = 0, c = 0;
  char *system = nullptr, *datum = nullptr, *projection = nullptr, *units = nullptr;
  // Both a zero result and the valid flag are required. The caller's values are written only after
  // that, so a failure leaves them alone.
  if (ModelEngine().CPTGetOriginalLocation(instance, &valid, &a, &b, &c, &system, &datum, &projection, &units) != 0 ||
      !valid)
    return 0;
  x = a;
  height = b;
  y = c;
  return 1;
}

int CCPT::GetDefaultLocationCS(CString& a, CString& b, CString& c, CString& d) {
  void* instance = m_Model.GetInstance();
  if (!instance) return 0;
  int valid = 0;
  double x = 0, h = 0, y = 0;
  char *system = nullptr, *datum = nullptr, *projection = nullptr, *units = nullptr;
  // The valid flag is not consulted here: the texts are returned even when the file has no valid
  // position. Null texts become empty.
  if (ModelEngine().CPTGetOriginalLocation(instance, &valid, &x, &h, &y, &system, &datum, &projection, &units) != 0)
    return 0;
  a = system ? system : "";
  b = datum ? datum : "";
  c = projection ? projection : "";
  d = units ? units : "";
  return 1;
}

int CCPT::GetDataFormat() {
  void* instance = m_Model.GetInstance();
  if (!instance) return 0;
  _CPT_DATA_FORMAT format{0};
  // A failed call and a missing model both give 0, the same as a format whose code is 0.
  if (ModelEngine().CPTGetDataFormat(instance, &format) != 0) return 0;
  return format.format;
}

// --- The store entry ---

void CCPT::Show(int show) {
  // Taken before the base call can change it, so the shapes are rebuilt only when the cloud goes
  // from hidden to shown.
  const int wasShown = m_bShown;
  C3DStatic2::Show(show);
  if (show && !wasShown) {
    DrawCover();
    DrawFlatten();
  } else if (!show) {
    m_pCover.reset();
    m_pFlatten.reset();
  }
}

int CCPT::SetPosition(double x, double y, double height, double yaw, double pitch, double roll) {
  C3DStatic2::SetPosition(x, y, height, yaw, pitch, roll);
  // The shapes hold world corners computed from the pose, so they are rebuilt after the base has
  // taken the new one.
  DrawCover();
  DrawFlatten();
  return 1;
}

int CCPT::SetModelFileName(CString file) {
  // A name containing '@' skips the base handling and is stored as given; the result is then 1
  // whatever Draw returns.
  if (file.Find('@') < 0) return C3DStatic2::SetModelFileName(file);
  m_strModelFile = file;
  Draw();
  return 1;
}

void CCPT::ObjectLoadCallback(int status) {
  if (status == 0) Draw();
}

CMoveable2* CCPT::CreateCopy(int kind) { return CMoveable2::CreateCopy(new CCPT(kind)); }

// --- The record ---

bool CCPT::ReadCloudItems(const CString& record) {
  using baserecord::ReadDouble;
  using baserecord::ReadInt;
  // Each of the three sections is optional, and a missing one leaves its fields alone. A malformed
  // item ends the reading with false, but values read before it stay applied.
  CProfile profile;
  profile.SetBuffer(record);
  const auto readSlicer = [&](CPTSlicer& s) {
    return ReadDouble(profile, s.dFirst[0]) && ReadDouble(profile, s.dFirst[1]) && ReadDouble(profile, s.dFirst[2]) &&
           ReadDouble(profile, s.dSecond[0]) && ReadDouble(profile, s.dSecond[1]) &&
           ReadDouble(profile, s.dSecond[2]) && ReadDouble(profile, s.dAngle);
  };
  if (profile.SetLabelInBuffer(CString(kTagCloud))) {
    int mode = 0, code = 0;
    CString palette;
    bool ok = readSlicer(m_pSlicers[0]) && ReadDouble(profile, m_dHighQuality) && ReadDouble(profile, m_dPointSize) &&
              ReadDouble(profile, m_dQualityDiffHighMedium) && ReadDouble(profile, m_dMaxPointSize) &&
              ReadInt(profile, mode);
    // Modes 0 and 1 are both replaced by 2, so they are not written back on the next save.
    if (ok) m_nPaletteMode = (mode == 0 || mode == 1) ? 2 : mode;
    if (ok) {
      try {
        profile.GetStringFromBuffer(palette);
        m_strPalFile = palette;
      } catch (const CProfileError&) {
        ok = false;
      }
    }
    ok = ok && ReadInt(profile, m_nMinIntensity) && ReadInt(profile, m_nMaxIntensity) && ReadInt(profile, code);
    if (ok) m_nPalettePercent = PercentFromCode(code);
    ok = ok && ReadDouble(profile, m_dPaletteValue1) && ReadDouble(profile, m_dPaletteValue2) &&
         ReadInt(profile, m_bCover);
    if (!ok) return false;
  }
  if (profile.SetLabelInBuffer(CString(kTagBoxes))) {
    int count = 0;
    // Slicer 0 has its seven numbers in the first section but its flag here, ahead of the count.
    if (!ReadInt(profile, m_pSlicers[0].nFlag) || !ReadInt(profile, count)) return false;
    // The count is the record's claim: the array grows only as slicers are
    // actually read, and reading stops at the first one the record lacks.
    while (m_nSlicers < count) {
      CPTSlicer slicer;
      if (!readSlicer(slicer) || !ReadInt(profile, slicer.nFlag)) return false;
      // An unchanged count means the slicer limit is reached.
      if (ExpandSlicerArray(1) == m_nSlicers) return false;
      m_pSlicers[m_nSlicers++] = slicer;
    }
  }
  if (profile.SetLabelInBuffer(CString(kTagFlat)) && !ReadInt(profile, m_bFlatten)) return false;
  return true;
}

int CCPT::Load(const CString& record) {
  CLoadingScope loading(this);
  const tPositional items = ReadPositional(record);
  ApplyPositional(items);
  int index = items.index;
  // Refuses non-finite numbers before the index is used to look up the store's model.
  if (!items.Finite()) return 0;
  CArmy2* store = Store();
  m_strModelFile = store ? store->GetModel(index).m_strName : CString();
  ReadFlipTexture(record);
  CString source;
  bool readable = false;
  if (ReadModelSource(record, source, readable)) {
    m_strModelFile = readable ? source : CString();
    // A source given in the record replaces the one found by index. An unreadable one leaves the
    // index at -1, so the load fails below.
    index = readable && store ? store->AddModel(source, m_nModelType) : -1;
  }
  if (index < 0 || m_strModelFile.IsEmpty()) return 0;
  // Broken cloud items do not fail the load; only these two adjustments are skipped.
  if (ReadCloudItems(record)) {
    if (m_nHeightType == kHeightAboveTerrain) m_bFlatten = 0;
    m_nCurrentSlicer = m_nSlicers - 1;
  }
  // The record's range is held to the fields' 0..255, as the setters hold
  // it: an extreme minimum would overflow the table's j - minimum.
  m_nMinIntensity = std::clamp(m_nMinIntensity, 0, 255);
  m_nMaxIntensity = std::clamp(m_nMaxIntensity, 0, 255);
  // The result is ignored on purpose of keeping going: a palette file that cannot be read leaves
  // the present colours.
  SetPalFile(&m_strPalFile);
  SetIntensityTable();
  if (!CAttachmentMoveable::Load(record)) return 1;
  return Draw();
}

CString CCPT::GetStringToSave() {
  if (m_strModelFile.IsEmpty()) return CString();
  CArmy2* store = Store();
  // The record refers to the model by its place in the store's list, which Load looks up again
  // with GetModel.
  const int index = store ? store->AddModel(m_strModelFile, m_nModelType) : -1;
  CString flip, text;
  if (!m_bFlipTexture) flip.Format(" (%s) %d", kTagFlip, 0);
  text.Format("%d %lf %d %lf  %lf %lf %lf  %lf %lf %lf%s", index, m_dScale, m_nHeightType, 0.0, m_dX, m_dY,
              OwnHeight(), m_dYaw, m_dPitch, m_dRoll, static_cast<const char*>(flip));
  CString lower = m_strModelFile;
  lower.MakeLower();
  // The cloud sections are written only for names containing ".cpt" in any letter case, so
  // "Site.CPT" qualifies.
  if (lower.Find(".cpt") >= 0) {
    const CPTSlicer& first = m_pSlicers[0];
    CString cloud;
    cloud.Format(" (%s) %lf %lf %lf %lf %lf %lf %lf ", kTagCloud, first.dFirst[0], first.dFirst[1], first.dFirst[2],
                 first.dSecond[0], first.dSecond[1], first.dSecond[2], first.dAngle);
    CString settings;
    settings.Format("%lf %lf %lf %lf %d <{>%s<}> %d %d %d %lf %lf %d ", m_dHighQuality, m_dPointSize,
                    m_dQualityDiffHighMedium, m_dMaxPointSize, m_nPaletteMode, static_cast<const char*>(m_strPalFile),
                    m_nMinIntensity, m_nMaxIntensity, m_nPalettePercent + 2, m_dPaletteValue1, m_dPaletteValue2,
                    m_bCover);
    text += cloud + settings;
    // With a single slicer whose flag is not 1 the section is left out.
    if (first.nFlag == 1 || m_nSlicers > 1) {
      CString boxes;
      // The count includes slicer 0, whose numbers are already written: a count of 3 is followed
      // by two slicers.
      boxes.Format(" (%s) %d %d ", kTagBoxes, first.nFlag, m_nSlicers);
      text += boxes;
      for (int i = 1; i < m_nSlicers; ++i) {
        const CPTSlicer& s = m_pSlicers[i];
        CString slicer;
        slicer.Format("%lf %lf %lf %lf %lf %lf %lf %d ", s.dFirst[0], s.dFirst[1], s.dFirst[2], s.dSecond[0],
                      s.dSecond[1], s.dSecond[2], s.dAngle, s.nFlag);
        text += slicer;
      }
    }
    CString flat;
    flat.Format(" (%s) %d ", kTagFlat, m_bFlatten);
    text += flat;
  }
  return text + CAttachmentMoveable::GetStringToSave();
}

int CCPT::Draw() {
  if (!m_bRedraw) return 1;
  // Only a loading cloud may go on without an instance, which is how its first model gets made.
  if (!m_Model.GetInstance() && !m_bLoading) return 0;
  if (m_strModelFile != m_strCreatedFile) {
    const CString path = OvConvertRelativeToAbsolutPath(m_strModelFile);
    if (m_strModelFile.IsEmpty()) {
      m_Model.Destroy();
      m_strCreatedFile.Empty();
      return 1;
    }
    // On failure the created name is not updated, so a later Draw that gets this far tries again.
    if (!CreateModel(path, 1)) return m_bLoading ? 0 : 1;
    PlaceModel();
    // A newly made model knows none of the cloud's settings, so palette and slicers are sent once
    // here.
    SetModelPalette();
    AddModelAllSlicers();
    m_strCreatedFile = m_strModelFile;
  }
  void* instance = m_Model.GetInstance();
  if (!instance) return 1;
  PlaceModel();
  ModelEngine().CPTSetHighQuality(instance, m_dHighQuality);
  ModelEngine().CPTSetPointSize(instance, m_dPointSize);
  ModelEngine().CPTSetQualityDiffHighMedium(instance, m_dQualityDiffHighMedium);
  ModelEngine().CPTSetMaxPointSize(instance, m_dMaxPointSize);
  ModelEngine().CPTSetParam3(instance, 1.0);
  CAttachmentMoveable::Draw();
  // The shapes come last because they are measured from the model's box after it has been placed.
  DrawCover();
  DrawFlatten();
  return 1;
}

int CCPT::ComCreatePointCloudModel(CString file, double x, double y, double height, double yaw, double pitch,
                                   double roll, int heightType, long parentGroup, CString name, CCPT** out) {
  auto cloud = std::make_unique<CCPT>(0);
  if (name.IsEmpty()) name = cloud->m_strName;
  // Converts the angles in place, so the test for an all-zero pose further down sees the converted
  // values.
  cloud->m_pYawConverter(&yaw, 1);
  cloud->m_pRollConverter(&roll, 1);
  // Holds back drawing while the fields are set; Draw returns at once until redraw is switched on
  // again.
  cloud->SetRedraw(0);
  cloud->Init(name, static_cast<unsigned long>(parentGroup), CString(), kDefaultRadius, -1);
  cloud->SetHeightType(heightType, 0, 2);
  cloud->SetPosition(x, y, height, yaw, pitch, roll);
  // Leaving here destroys the cloud and does not write out. The result is 0 on success too, so a
  // caller can tell the cases apart only by presetting its pointer.
  if (!cloud->SetModelFileName(file)) return 0;
  cloud->SetScale(1.0);
  if (CArmy2* store = Store()) store->AddToArmy(cloud.get(), nullptr);
  cloud->SetRedraw(1);
  double lx = 0, lh = 0, ly = 0;
  // A pose of all zeros asks for the file's own location, if it has one. The query yields x,
  // height, y while SetPosition takes x, y, height, hence the changed order.
  if (x == 0 && y == 0 && height == 0 && yaw == 0 && pitch == 0 && roll == 0 && cloud->GetDefaultLocation(lx, lh, ly))
    cloud->SetPosition(lx, ly, lh, 0, 0, 0);
  if (out) *out = cloud.get();
  // Gives up ownership so that the cloud outlives this call.
  cloud.release();
  return 0;
}
