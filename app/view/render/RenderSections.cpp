// CRender's project sections ("MAP", "COORDINATE_SYSTEM"), the coordinate
// systems of the project and of the terrain, and the file code.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/base/bridge/LomixGeneral.h"
#include "app/base/project/Profile.h"
#include "app/base/services/AppServices.h"
#include "app/base/settings/Registry.h"
#include "app/base/shared/Messages.h"
#include "app/base/units/Units.h"
#include "app/view/render/Render.h"
#include "engine/api/terrain/LomixTerrainData.h"
#include "platform/log/Log.h"
#include "wximpl/dialogs/MessageBox.h"

namespace {

// The display methods whose change needs the project opened again.
constexpr int kMethodPolygonal = 1;
constexpr int kMethodNoPolygonal = 2;
constexpr unsigned kMsgAskPolygonal = 57779;
// The database tag of the coordinate-system text.
constexpr int kTagCoordSys = 3;
// The words CalculateCode adds up.
constexpr int kCodeWords = 32;
constexpr int kCodeNoFile = -1;
constexpr int kCodeNothingRead = -2;

// The first display method ever loaded (-1: none yet). Process-wide: it
// outlives the render settings, as the engine it chose does.
int g_nFirstDisplayMethod = -1;

// A "MAP" number; a value that is not finite counts as missing.
double ReadNumber(CProfile& profile, const char* key, double def) {
  double value = def;
  profile.GetFiniteDouble(key, value, def);
  return value;
}


}  // namespace

// Returns to the "none yet" state, so the next Load takes its own display method as the first and
// sees no engine change.
void CRender::ResetForTests() { g_nFirstDisplayMethod = -1; }

// The user flag m_bUserCoordSys is not touched here; Load clears it separately.
void CRender::EmptyCoordSys() {
  m_strGroupKey = m_strSystemKey = m_strDatumKey = m_strUnitKey = CString();
  m_nCoordSysNumber = 0;
}

// The process-wide first display method is left alone, so the next project's method is still
// compared with the one loaded before it.
void CRender::UnLoad() {
  EmptyCoordSys();
  m_nDisplayMethod = 0;
  m_bDisplayMethodChanged = 0;
}

// Setting the user flag makes ReadMPTCoordinateSystem keep these keys instead of taking the
// terrain's own. If all four keys already match, the call returns early and leaves the flag as it
// was. The system number is not a parameter, so the current one is passed on.
void CRender::SetTerrainCS(const CString& group, const CString& system, const CString& datum, const CString& unit) {
  if (group == m_strGroupKey && system == m_strSystemKey && datum == m_strDatumKey && unit == m_strUnitKey) return;
  m_strGroupKey = group;
  m_strSystemKey = system;
  m_strDatumKey = datum;
  m_strUnitKey = unit;
  m_bUserCoordSys = 1;
  CUnits::SetConversionDest(group, system, datum, unit, m_nCoordSysNumber);
}

// Adds up the file's first 32 four-byte words, at most 128 bytes. Leftover bytes that do not fill
// a word are ignored: a 10-byte file counts two words, and one shorter than 4 bytes gives
// kCodeNothingRead. An empty path returns 0 with a sum of 0, and on the negative results the sum
// is 0 too.
int CRender::CalculateCode(const char* path, unsigned long* sum) {
  if (sum) *sum = 0;
  if (!path || !*path) return 0;
  std::FILE* file = std::fopen(path, "rb");
  if (!file) return kCodeNoFile;
  uint32_t words[kCodeWords] = {};
  const size_t read = std::fread(words, sizeof(uint32_t), kCodeWords, file);
  std::fclose(file);
  if (read == 0) return kCodeNothingRead;
  unsigned long total = 0;
  for (size_t i = 0; i < read; ++i) total += words[i];
  if (sum) *sum = total;
  return 0;
}

// Returns 0 when the project has to be opened again or the user declines the polygonal engine,
// otherwise 1. An import skips the "MAP" section and so keeps the current view settings, but it
// still replaces the coordinate system.
int CRender::Load(CProfile& profile) {
  IAppServices& app = AppServices();
  if (!app.IsImporting()) {
    const bool hasMap = profile.SetSection("MAP") != 0;
    // Horizon and depth stay in locals because their setters run only if the project has a "MAP"
    // section, and only once it is known that no reload is needed.
    const double horizon = ReadNumber(profile, "HorizonDist", 100000);
    m_dFogStart = ReadNumber(profile, "FogStart", 80000);
    // The "FogColor" keys hold the sky colour and the "ActualFogColor" keys the fog colour. Save
    // uses the same pairing, so both must change together.
    const double sky[3] = {ReadNumber(profile, "FogColorRed", 192), ReadNumber(profile, "FogColorGreen", 220),
                           ReadNumber(profile, "FogColorBlue", 245)};
    m_dCorrectClip = ReadNumber(profile, "CorrectClip", 1);
    const double depth = ReadNumber(profile, "ImagineDepth", 2);
    m_dDeltaToSeaLevel = ReadNumber(profile, "DeltaToSeaLevel", 0);
    m_dStretch = ReadNumber(profile, "HighFrameRate", 0) != 0 ? 0.5 : 1.0;
    const double fog[3] = {ReadNumber(profile, "ActualFogColorRed", 255),
                           ReadNumber(profile, "ActualFogColorGreen", 255),
                           ReadNumber(profile, "ActualFogColorBlue", 255)};
    int method = 0;
    profile.GetInteger("DisplayMethod", method, 0);
    m_nDisplayMethod = method;

    // On the first load the method is compared with itself, so no change of engine is seen.
    if (g_nFirstDisplayMethod < 0) g_nFirstDisplayMethod = method;
    const int before = g_nFirstDisplayMethod;
    g_nFirstDisplayMethod = method;
    // Leaving method 2 for another, or going from 1 to 2, counts as a change. Going from 0 to 2,
    // or between 0 and 1, does not.
    const bool engineChanges = (before == kMethodNoPolygonal && method != kMethodNoPolygonal) ||
                               (before == kMethodPolygonal && method == kMethodNoPolygonal);
    if (OvSafeIsTerrainLoaded() && engineChanges) {
      // The new method was already stored above, so when the pending path is loaded it compares
      // equal and this branch is not taken a second time.
      app.SetPendingLoadPath(app.GetProjectPath());
      return 0;
    }
    if (hasMap) {
      SetHorizonDist(horizon);
      ImagineDepth(depth);
    }
    for (int k = 0; k < 3; ++k) {
      m_dSkyColor[k] = ColourComponent(sky[k]);
      m_dFogColor[k] = ColourComponent(fog[k]);
    }
  }

  // Cleared before reading, so that a project without the section does not inherit the previous
  // project's system.
  EmptyCoordSys();
  m_bUserCoordSys = 0;
  if (profile.SetSection("COORDINATE_SYSTEM") && profile.GetNextStringToBuffer("CoordinateSystem")) {
    try {
      if (profile.SetLabelInBuffer(CString("CrdSys"))) {
        profile.GetStringFromBuffer(m_strGroupKey);
        profile.GetStringFromBuffer(m_strSystemKey);
        profile.GetStringFromBuffer(m_strDatumKey);
        profile.GetStringFromBuffer(m_strUnitKey);
        profile.GetIntegerFromBuffer(&m_nCoordSysNumber);
        // Equal datum and unit keys make the whole entry count as absent. ReadMPTCoordinateSystem
        // treats the same case in the terrain's tag differently and only replaces the unit.
        if (m_strDatumKey == m_strUnitKey) EmptyCoordSys();
      }
      if (profile.SetLabelInBuffer(CString("UserCS"))) profile.GetIntegerFromBuffer(&m_bUserCoordSys);
    } catch (const CProfileError& error) {
      // An unreadable entry does not fail the load: the keys read so far are dropped and the
      // project opens without a coordinate system of its own.
      OrvLog("the project's coordinate system is unreadable: %s\n", error.Text());
      EmptyCoordSys();
    }
  }

  // The question is asked only while the polygonal engine is neither accepted nor requested. A yes
  // is also written to the registry; any other answer ends the load with 0.
  if (m_nDisplayMethod == kMethodPolygonal && !app.IsPolygonalEngineAccepted() && !app.IsPolygonalEngineRequested()) {
    if (OvMessageBox(CString(kMsgAskPolygonal), "Orvandel", MB_YESNO | MB_ICONQUESTION) != IDYES) return 0;
    if (CRegistry* registry = app.GetRegistry()) registry->Write(REGISTRY_GLOBAL, "PolygonalEngine", 1);
    app.AcceptPolygonalEngine();
  }
  return 1;
}

// Builds the line that Load parses: the four marked keys in the order group, system, datum, unit,
// then the number, and the user flag if it is set. Without a group key the result is empty.
CString CRender::GetCoordString() const {
  if (m_strGroupKey.IsEmpty()) return CString();
  CString line;
  line.Format("CoordinateSystem = (%s) <{>%s<}> <{>%s<}> <{>%s<}> <{>%s<}> %d", "CrdSys",
              static_cast<const char*>(m_strGroupKey), static_cast<const char*>(m_strSystemKey),
              static_cast<const char*>(m_strDatumKey), static_cast<const char*>(m_strUnitKey), m_nCoordSysNumber);
  if (m_bUserCoordSys) {
    CString user;
    user.Format(" (%s) %d", "UserCS", m_bUserCoordSys);
    line += user;
  }
  return line;
}

int CRender::Save(CProfile& profile) {
  profile.StartWritingSection("MAP");
  profile.AddFormattedLine("HorizonDist = %lf", m_dHorizonDist);
  profile.AddFormattedLine("FogStart = %lf", m_dFogStart);
  profile.AddFormattedLine("FogColorRed = %lf", m_dSkyColor[0]);
  profile.AddFormattedLine("FogColorGreen = %lf", m_dSkyColor[1]);
  profile.AddFormattedLine("FogColorBlue = %lf", m_dSkyColor[2]);
  profile.AddFormattedLine("CorrectClip = %lf", m_dCorrectClip);
  profile.AddFormattedLine("ImagineDepth = %lf", m_dImagineDepth);
  profile.AddFormattedLine("DeltaToSeaLevel = %lf", m_dDeltaToSeaLevel);
  // Load turns a nonzero flag into a stretch of 0.5, and this turns 0.5 back into 1. Any other
  // stretch is saved as 0.
  profile.AddFormattedLine("HighFrameRate = %lf", m_dStretch == 0.5 ? 1.0 : 0.0);
  profile.AddFormattedLine("ActualFogColorRed = %lf", m_dFogColor[0]);
  profile.AddFormattedLine("ActualFogColorGreen = %lf", m_dFogColor[1]);
  profile.AddFormattedLine("ActualFogColorBlue = %lf", m_dFogColor[2]);
  profile.AddFormattedLine("DisplayMethod = %d", m_nDisplayMethod);
  profile.EndWrittingSection();
  const CString coord = GetCoordString();
  // Without a group key no section is written, and the next Load then leaves the keys empty.
  if (!coord.IsEmpty()) {
    profile.StartWritingSection("COORDINATE_SYSTEM");
    profile.AddLine(coord);
    profile.EndWrittingSection();
  }
  return 1;
}

// Chooses the destination system for unit conversion. A system set by the user wins; otherwise it
// comes from the terrain's tag, and a differing project system is set up as the source before the
// terrain's keys replace it.
void CRender::ReadMPTCoordinateSystem() {
  CUnits::SetUseConversion(kConvertNone);
  if (m_bUserCoordSys) {
    CUnits::SetConversionDest(m_strGroupKey, m_strSystemKey, m_strDatumKey, m_strUnitKey, m_nCoordSysNumber);
    return;
  }
  CString group, system, datum, unit;
  int number = 0;
  try {
    int length = 0;
    char* text = nullptr;
    if (LomixMPTGetTag(kTagCoordSys, nullptr, &length, &text) == 0 && text && length > 0) {
      // The text is copied by its length, so it need not end in a zero, and the added newline
      // closes its last line. The copy is then parsed like a small project file.
      std::string sectioned(text, size_t(length));
      sectioned += "\n";
      CProfile tag;
      if (tag.SetFile(sectioned.data(), sectioned.size()) && tag.SetSection("CoordSysInfo")) {
        tag.GetString("GroupKey", group);
        tag.GetString("SystemKey", system);
        tag.GetString("DatumKey", datum);
        tag.GetString("UnitKey", unit);
      }
    }
    if (!datum.IsEmpty() && datum == unit) unit = CString("METERS");
    number = UnitsAre("LatLong") ? 1 : 0;
    // A terrain in degrees whose tag names no group still gets a usable system, built on WGS84.
    if (group.IsEmpty() && (UnitsAre("LatLongGlobe") || UnitsAre("LatLong"))) {
      group = CString(kLatLongGroup);
      system = CString(kLatLongGroup);
      datum = CString("WGS84");
      unit = CString("METERS");
    }
  } catch (const CProfileError& error) {
    OrvLog("the terrain's coordinate system is unreadable: %s\n", error.Text());
    // Half-read keys must not be mixed with empty ones, so all are dropped. The conversion then
    // gets an empty destination, and the project's own keys stay.
    group = system = datum = unit = CString();
    number = 0;
  }
  CUnits::SetConversionDest(group, system, datum, unit, number);
  if (group.IsEmpty()) return;

  // This must be worked out before the assignments at the end, which overwrite the project's keys
  // that the conversion is built from.
  const bool projectDiffers = !m_strGroupKey.IsEmpty() &&
                              (m_strGroupKey != group || m_strSystemKey != system || m_strDatumKey != datum ||
                               m_strUnitKey != unit || m_nCoordSysNumber != number);
  if (projectDiffers) {
    CUnits::SetUseConversion(
        CUnits::GetConversionKey(m_strGroupKey, m_strSystemKey, m_strDatumKey, m_strUnitKey, m_nCoordSysNumber));
    CUnits::SetUseSourceCS(CUnits::GetCSHandle(m_strGroupKey, m_strSystemKey, m_strDatumKey, m_strUnitKey, 0));
    // When the project's system differs from the terrain's, the polygonal method is given up for
    // method 0, except on a LatLongGlobe terrain.
    if (m_nDisplayMethod == kMethodPolygonal && !UnitsAre("LatLongGlobe")) m_nDisplayMethod = 0;
  }
  // From here on the project carries the terrain's system, so Save writes that one.
  m_strGroupKey = group;
  m_strSystemKey = system;
  m_strDatumKey = datum;
  m_strUnitKey = unit;
  m_nCoordSysNumber = number;
}
