// CLomixThreatDome: the bridge of a threat dome's engine primitive. It
// computes the dome's line mesh over the terrain (rays from the centre in
// sectors, each ray sampled until the surface hides what lies behind it,
// rings of points at rising elevations, the apex above the centre), hands
// the mesh to the engine as one indexed vector primitive, and writes the
// mesh to, or reads it from, a small XML stream that the dome's record
// carries.
//
// The stream: an element "ThreatDome" holding "Version", "NumPoints",
// "Points" (24 bytes a point: x, height, y as little-endian doubles),
// "NumLines" and "Lines" (2 bytes an index, little-endian). A stream whose
// blocks are shorter than their counts, whose counts are negative or whose
// line indices do not name a point is refused (20010), so a project file
// cannot make the reader run past its buffers.
//
// The computation's storage is reserved from the counts before the first
// sector and grows when a sample adds more than the reserve allows; point
// indices stay 16-bit, and a mesh of 65536 line indices or more is refused
// (20024) before the engine is called. Equal azimuths make a whole circle
// from that azimuth.
//
// The engine is reached through the bridges' entry table (Lx()); the
// elapsed-time clock of the progress reports through a replaceable pair of
// counter functions.
// Threads: the browser's thread only.
#pragma once

#include <vector>

#include "app/base/bridge/LomixObject.h"

class CLomixThreatDome : public CLomixObject {
 public:
  // A progress report: text (null), percentage, user data (null).
  using ProgressFn = int (*)(char* text, unsigned long percent, void* user);
  // The counter and its frequency; false when they cannot be read.
  struct tClock {
    bool (*frequency)(long long* value);
    bool (*counter)(long long* value);
  };

  // Result codes.
  static constexpr int kNullHandle = 20004;
  static constexpr int kBadStream = 20010;
  static constexpr int kTooManyIndices = 20024;
  // Indices from this count up do not fit the 16-bit point indices.
  static constexpr int kIndexLimit = 65536;
  // Elevation steps of the rings.
  static constexpr int kRingSteps = 10;

  explicit CLomixThreatDome(CLomixCallback* callback);
  ~CLomixThreatDome() override;
  CLomixThreatDome(const CLomixThreatDome&) = delete;
  CLomixThreatDome& operator=(const CLomixThreatDome&) = delete;

  // Removes the engine primitive and frees the points and lines.
  void Destroy();
  // Computes a new mesh around (x, height above the ground, y); 1 when the
  // engine primitive was made.
  int Create(double x, double height, double y, double range, double minElevation, double rangeStep,
             double fromAzimuth, double toAzimuth, double azimuthStep);
  // Destroy, then reads the stream; 1 when that answered 0 (also when the
  // stream made nothing), else 0.
  int CreateFromStream(const char* text, int length);
  // The stream of the kept mesh in a new buffer (free with delete[]); 1, or
  // 0 with null outputs when there is no mesh or it cannot be written.
  int SaveThreatDomeToStream(char** text, int* length);
  // The mesh computation over (x, height above the ground, y), whose height
  // is raised in place to the absolute height; 0 or an engine code.
  int CreateThreatDome(void** instance, double* centre, double range, double aperture, double rangeStep,
                       double fromAzimuth, double toAzimuth, int sectors);
  // Reads a stream into an engine primitive; 0, or 20010 for a stream that
  // does not parse, is older than version 1 or is malformed.
  int CreateThreatDomeFromStream(void** instance, const char* text, int length);

  bool SetPosition(double, double, double) override { return false; }
  bool SetOrientation(double, double, double) override { return false; }
  bool Scale(double) override { return false; }
  // Shows or hides the primitive; 1 with an instance.
  bool Show(int on) override;
  void* GetInstance() const override { return m_pInstance; }

  // Appends the point and the segment (previous, new point); raises
  // highest to top and elevation to angle; previous becomes the new point.
  void AddPoint(double x, double height, double y, double top, double& highest, double angle, double& elevation,
                int& previous);
  int AddPoint(double x, double height, double y);
  // Appends the segment when both ends are non-zero.
  int AddLineIndices(int a, int b);

  int GetNumPoints() const { return m_nNumPoints; }
  int GetNumLines() const { return m_nNumLines; }
  const std::vector<double>& Points() const { return m_pPoints; }
  const std::vector<unsigned short>& Lines() const { return m_pLines; }
  // The ring sector spacing k of a computation of n sectors.
  static int RingSpacing(int sectors);

  // The clock of the progress reports; null restores the platform's.
  static void SetClock(const tClock* clock);

  int m_nVersion = 1;
  ProgressFn m_pfnProgress = nullptr;

 private:
  void AddSegment(int a, int b);
  // Takes the counts from the arrays after they changed.
  void CountMesh() {
    m_nNumPoints = static_cast<int>(m_pPoints.size() / 3);
    m_nNumLines = static_cast<int>(m_pLines.size());
  }

  void* m_pInstance = nullptr;
  // The mesh points (x, height, y each) and the line indices, two a
  // segment, with their counts.
  int m_nNumPoints = 0;
  std::vector<double> m_pPoints;
  int m_nNumLines = 0;
  std::vector<unsigned short> m_pLines;
};
