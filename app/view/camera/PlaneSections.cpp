// CPlane's flight model and its project sections: "FLIGHT_MODEL",
// "START_POSITION" and "START_MODE", read and written.
#include <cstdio>

#include "app/base/project/OVProfile.h"
#include "app/base/units/Units.h"
#include "app/objects/identity/SerialNum.h"
#include "app/view/camera/Plane.h"
#include "app/view/render/Render.h"

namespace {

// A double key of "FLIGHT_MODEL": its field, the value SetFlightModelDefaults
// gives it and the value Load gives it when the key is missing from a
// present section.
struct tFlightKey {
  // Save also pastes the key into a printf format held in 64 bytes. A key must therefore contain
  // no percent sign and have at most 58 characters, which leaves room for " = %f" and the
  // terminator.
  const char* key;
  double CPlane::*field;
  double constructed;
  double missing;
};

// One table drives the defaults, the reading and the writing, so a new double key needs only a row
// here. The order matters: "Max Speed" must stay before "Min Speed", because the missing minimum
// is derived from the maximum just read.
const tFlightKey kFlightKeys[] = {
    {"Max Speed", &CPlane::m_dMaxSpeed, 1000, 1000},
    {"Min Speed", &CPlane::m_dMinSpeed, -1000, 0},  // missing: minus "Max Speed"
    {"Speed Accel", &CPlane::m_dSpeedAccel, 2000, 200},
    {"Speed De Accel", &CPlane::m_dSpeedDeAccel, 400, 400},
    {"Min Altitude", &CPlane::m_dMinAltitude, 10, 10},
    {"Max Altitude", &CPlane::m_dMaxAltitude, 30000, 30000},
    {"Altitude Speed", &CPlane::m_dAltitudeSpeed, 1000, 1000},
    {"Turn Max Speed", &CPlane::m_dTurnMaxSpeed, 50, 50},
    {"Turn Accel", &CPlane::m_dTurnAccel, 30, 30},
    {"Turn De Accel", &CPlane::m_dTurnDeAccel, 100, 100},
    {"Pitch Max Speed", &CPlane::m_dPitchMaxSpeed, 40, 40},
    {"Pitch Accel", &CPlane::m_dPitchAccel, 40, 40},
    {"Pitch De Accel", &CPlane::m_dPitchDeAccel, 100, 100},
    {"Roll Max Speed", &CPlane::m_dRollMaxSpeed, 60, 60},
    {"Roll Accel", &CPlane::m_dRollAccel, 180, 180},
    {"Roll De Accel", &CPlane::m_dRollDeAccel, 30, 30},
    {"Roll Effect Pitch", &CPlane::m_dRollEffectPitch, 2, 2},
    {"Roll Effect Yaw", &CPlane::m_dRollEffectYaw, 20, 20},
    {"Pitch Effect Yaw", &CPlane::m_dPitchEffectYaw, 1, 1},
    {"Pitch Effect Speed", &CPlane::m_dPitchEffectSpeed, 10, 10},
};

// SetFlightModelDefaults copies these by index, so an entry left out would become a zoom level of
// 0. The first and last equal the fixed limits that Save writes.
const double kZoomLevels[CPlane::kZoomLevelCount] = {100, 1000, 8000, 800000, 15000000};
// The part of the horizon distance a flat terrain's greatest altitude may
// reach.
constexpr double kAltitudeHorizonShare = 0.7;
// The globe defaults.
constexpr double kGlobeMaxSpeed = 27777777.78;  // 100,000 km/h
constexpr double kGlobeMaxAltitude = 100000000;
constexpr double kGlobeHomeHeight = 11000000;
constexpr double kGlobeHomeDeltaPitch = -89.9;
// The fixed zoom lines of the writer.
constexpr double kWrittenZoomMin = 100, kWrittenZoomMax = 15000000;

}  // namespace

// These values stay in force when a project has no "FLIGHT_MODEL" section, since Load then skips
// LoadFlightModel. A section that is present but lacks a key takes the table's other column:
// "Speed Accel" is 2000 here but 200 there.
void CPlane::SetFlightModelDefaults() {
  for (const tFlightKey& k : kFlightKeys) this->*k.field = k.constructed;
  m_bAdjustSpeedToAltitude = 1;
  m_nFlightModelVersion = 1;
  for (int i = 0; i < kZoomLevelCount; ++i) m_dZoomLevel[i] = kZoomLevels[i];
  m_dMaxZoomDistance = kMaxZoomDistance;
  m_dGroundHeight = 0;
}

// Overrides only part of the flight model and of the home; turning, pitching and rolling keep
// their values. It has to run after SetFlightModelDefaults, which would put the table's speeds and
// altitudes back.
void CPlane::SetGlobeDefaults() {
  m_dMaxSpeed = kGlobeMaxSpeed;
  m_dMinSpeed = -kGlobeMaxSpeed;
  m_dSpeedAccel = 2000;
  m_dSpeedDeAccel = 4000;
  m_dMaxAltitude = kGlobeMaxAltitude;
  m_HomeViewPoint.x = 0;
  m_HomeViewPoint.y = 0;
  m_HomeViewPoint.pitch = 0;
  m_HomeViewPoint.height = kGlobeHomeHeight;
  m_dHomeCameraDeltaPitch = kGlobeHomeDeltaPitch;
}

// The slide speed is taken from m_dAltitudeSpeed, so this must run after the flight model is set
// or read; run earlier, it would keep the previous model's speed.
void CPlane::ClearMotion() {
  m_dSlideSpeed = m_dAltitudeSpeed;
  m_dSpeed = 0;
  m_dPitchRate = m_dYawRate = m_dRollRate = 0;
  m_dPrevPitchRate = m_dPrevYawRate = 0;
  m_dSlideStep = m_dElevationStep = 0;
  m_dGroundHeight = 0;
  m_dPrevHeightAboveGround = 0;
}

void CPlane::LoadFlightModel(COVProfile& profile) {
  for (const tFlightKey& k : kFlightKeys) {
    // The table's 0 for "Min Speed" is not used here. A section holding only "Max Speed = 500"
    // gives a minimum of -500, so reverse is as fast as forward.
    const double missing = k.field == &CPlane::m_dMinSpeed ? -m_dMaxSpeed : k.missing;
    profile.GetFiniteDouble(k.key, this->*k.field, missing);
    // A flat terrain keeps the camera within reach of its horizon.
    if (k.field == &CPlane::m_dMaxAltitude && m_pRender && !m_pRender->m_bGeographic) {
      // The cap is applied right after the key is read and covers the default too: with a horizon
      // distance of 20000 the limit is 14000, and a maximum of 30000 becomes 14000.
      const double limit = kAltitudeHorizonShare * m_pRender->m_dHorizonDist;
      if (m_dMaxAltitude > limit) m_dMaxAltitude = limit;
    }
  }
  // A missing key gives 0 here, although SetFlightModelDefaults sets 1; the same holds for the
  // version below.
  profile.GetInteger("Adjust Speed to Altitude", m_bAdjustSpeedToAltitude, 0);
  profile.GetInteger("Flight Model Version", m_nFlightModelVersion, 0);
}

// Load also calls this for a project that is not an import and has no "START_POSITION" section, so
// the previous project's home is not carried over.
void CPlane::LoadStartPosition(COVProfile& profile) {
  _MPTVIEWPOINT& home = m_HomeViewPoint;
  profile.GetFiniteDouble("X", home.x, kNotGiven);
  profile.GetFiniteDouble("Y", home.y, kNotGiven);
  // A home left to the terrain stays "not given" rather than being moved
  // through the user's coordinate system as a position: converted, the
  // marks would become a real place and the camera would start there
  // instead of above the terrain's centre.
  if (home.x != kNotGiven && home.y != kNotGiven) CUnits::ConvertCoord(home.x, home.y, 1);
  profile.GetFiniteDouble("Height", home.height, kNotGiven);
  profile.GetInteger("HeightAboveGround", m_bHomeHeightAboveGround, 0);
  profile.GetFiniteDouble("Yaw", home.yaw, 0);
  profile.GetFiniteDouble("Pitch", home.pitch, 0);
  profile.GetFiniteDouble("Roll", home.roll, kNotGiven);
  profile.GetFiniteDouble("CameraDeltaYaw", m_dHomeCameraDeltaYaw, 0);
  profile.GetFiniteDouble("CameraDeltaPitch", m_dHomeCameraDeltaPitch, 0);
  profile.GetFiniteDouble("WaitSeconds", m_dWaitSeconds, 0);
  // The countdown restarts from the full wait at each load, whatever was left of an earlier one.
  m_dWaitRemaining = m_dWaitSeconds;
  m_bWaitStarted = 0;
}

// Missing sections are no error: the result is 1 on every path. With flightModelOnly set, the
// motion is still cleared, but the home, the start mode and the camera's current mode are left
// alone.
int CPlane::Load(COVProfile& profile, int flightModelOnly, int autoStartFlags) {
  if (profile.SetSection("FLIGHT_MODEL")) LoadFlightModel(profile);
  ClearMotion();
  if (flightModelOnly) return 1;

  // An imported file without its own home leaves the project's home alone.
  if (profile.SetSection("START_POSITION") || !profile.m_bImport) LoadStartPosition(profile);
  LoadStartMode(profile, autoStartFlags);

  // Created once and reused by later loads; it exists before SetMode runs.
  if (!m_pViewPoint) m_pViewPoint = std::make_unique<_MPTVIEWPOINT>();
  ClearMotion();
  SetMode(kModeFree, 0, -1, 0, 0);
  return 1;
}

// Only hands the text to CSerialNum and marks the start as pending; nothing is started here.
// Without the section, the pending mark keeps its earlier value.
int CPlane::LoadStartMode(COVProfile& profile, int autoStartFlags) {
  if (!profile.SetSection("START_MODE")) return 1;
  CString value;
  profile.GetString("StartMode", value);
  CSerialNum::LoadAutoStart(value, autoStartFlags);
  m_bStartModePending = 1;
  return 1;
}

int CPlane::SaveStartMode(COVProfile& profile) {
  const CString text = CSerialNum::GetStringToSaveAutoStart();
  // With nothing to start, no section is written, and LoadStartMode then returns early on the
  // saved file.
  if (text.IsEmpty()) return 1;
  profile.StartWritingSection("START_MODE");
  CString line("StartMode =");
  line += text;
  profile.AddLine(line);
  profile.EndWrittingSection();
  return 1;
}

// Writes the home and the flight model but not "START_MODE", which SaveStartMode writes on its
// own. The %f lines keep six decimals, so 1.23456789 is stored as 1.234568.
int CPlane::Save(COVProfile& profile) {
  const _MPTVIEWPOINT& home = m_HomeViewPoint;
  profile.StartWritingSection("START_POSITION");
  profile.AddFormattedLine("X = %f", home.x);
  profile.AddFormattedLine("Y = %f", home.y);
  profile.AddFormattedLine("Height = %f", home.height);
  profile.AddFormattedLine("HeightAboveGround = %d", m_bHomeHeightAboveGround);
  profile.AddFormattedLine("Yaw = %f", home.yaw);
  profile.AddFormattedLine("Pitch = %f", home.pitch);
  profile.AddFormattedLine("Roll = %f", home.roll);
  profile.AddFormattedLine("CameraDeltaYaw = %f", m_dHomeCameraDeltaYaw);
  profile.AddFormattedLine("CameraDeltaPitch = %f", m_dHomeCameraDeltaPitch);
  // The configured wait is written, not m_dWaitRemaining, so saving during a countdown does not
  // shorten it.
  profile.AddFormattedLine("WaitSeconds = %f", m_dWaitSeconds);
  profile.EndWrittingSection();

  profile.StartWritingSection("FLIGHT_MODEL");
  for (const tFlightKey& k : kFlightKeys) {
    char format[64];
    // The doubled percent sign survives this first formatting: "Max Speed" becomes "Max Speed =
    // %f", which the next call fills with the value.
    std::snprintf(format, sizeof format, "%s = %%f", k.key);
    // Values are written as they stand in memory, so a maximum altitude capped on loading is saved
    // capped, and a derived minimum speed becomes an explicit key.
    profile.AddFormattedLine(format, this->*k.field);
  }
  // Both zoom lines are constants and do not follow m_dZoomLevel.
  profile.AddFormattedLine("Zoom Level Min = %f", kWrittenZoomMin);
  profile.AddFormattedLine("Zoom Level Max = %f", kWrittenZoomMax);
  profile.AddFormattedLine("Adjust Speed to Altitude = %d", m_bAdjustSpeedToAltitude);
  profile.AddFormattedLine("Flight Model Version = %d", m_nFlightModelVersion);
  profile.EndWrittingSection();
  return 1;
}

// Restores the flight defaults so that a following project without a "FLIGHT_MODEL" section does
// not inherit this one's speeds and limits. The home is not reset here.
void CPlane::UnLoad() {
  CSerialNum::ClearAutoStart();
  m_pCurrentPlay = nullptr;
  SetFlightModelDefaults();
}
