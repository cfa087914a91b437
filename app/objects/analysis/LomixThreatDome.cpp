/*
 * Computes the wire mesh of a dome around a centre, or reads and writes it as XML. Create works
 * out the sector count and CreateThreatDome casts one ray for each sector, lifts it over whatever
 * blocks it, closes it with a far point and on some sectors adds an arc up to the apex. Points and
 * 16-bit index pairs gather in two arrays shared by the helpers, and CountMesh must follow each
 * change because the helpers take new indices from the counts. The engine gets the arrays only
 * when the mesh is complete.
 */
#include "app/objects/analysis/LomixThreatDome.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "app/base/bridge/LomixEntries.h"
#include "app/base/services/AppServices.h"
#include "app/base/units/Units.h"
#include "wximpl/util/Win32Util.h"
#include "wximpl/xml/XMLNode.h"
#include "wximpl/xml/XMLTree.h"

namespace {

constexpr double kDeg = 57.29578778556;
constexpr double kRad = 0.01745329;
constexpr const char* kKeyVersion = "ThreatDome\\Version";
constexpr const char* kKeyNumPoints = "ThreatDome\\NumPoints";
constexpr const char* kKeyPoints = "ThreatDome\\Points";
constexpr const char* kKeyNumLines = "ThreatDome\\NumLines";
constexpr const char* kKeyLines = "ThreatDome\\Lines";
// The height query's answer for a point outside the database: the sample
// counts as above the surface.
constexpr int kOutsideDatabase = 7;
// Progress reports come when a sector took longer than this.
constexpr double kReportMilliseconds = 1.5;
// The most samples a ray may take: beyond it the sample count would not fit
// the counter, and no mesh within the index limit needs it.
constexpr double kMaxSamples = 1.0e7;

bool PlatformFrequency(long long* value) {
  LONGLONG f = 0;
  if (!QueryPerformanceFrequency(&f)) return false;
  *value = f;
  return true;
}
bool PlatformCounter(long long* value) {
  LONGLONG c = 0;
  if (!QueryPerformanceCounter(&c)) return false;
  *value = c;
  return true;
}
const CLomixThreatDome::tClock kPlatformClock{PlatformFrequency, PlatformCounter};
const CLomixThreatDome::tClock* g_clock = &kPlatformClock;

// The bytes are joined from the highest down, so the result does not depend on the byte order of
// the machine. WriteLittleDouble is the exact reverse.
double ReadLittleDouble(const unsigned char* p) {
  uint64_t bits = 0;
  for (int b = 7; b >= 0; --b) bits = (bits << 8) | p[b];
  double value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}
void WriteLittleDouble(unsigned char* p, double value) {
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  for (int b = 0; b < 8; ++b) p[b] = static_cast<unsigned char>(bits >> (8 * b));
}

struct tVec {
  double x, h, y;
};

// The surface height at (x, y) and whether a visual object stands there.
struct tSurface {
  double q = 0;
  bool hit = false;
  // The engine's own code: callers accept 0, in most places also kOutsideDatabase, and stop the
  // mesh on anything else.
  int rc = 0;
};
tSurface Surface(double x, double y) {
  _MPTVIEWPOINT at{x, 0, y, 0, 0, 0};
  tSurface s;
  int kind = 0;
  void* object = nullptr;
  s.rc = Lx().MPTGetHeight(&at, &s.q, 2, 1.0, nullptr, 1, &kind, &object);
  s.hit = object != nullptr;
  return s;
}

}  // namespace

CLomixThreatDome::CLomixThreatDome(CLomixCallback* callback) : CLomixObject(callback) {}

CLomixThreatDome::~CLomixThreatDome() {
  Destroy();
  m_pfnProgress = nullptr;
}

// The pointer is kept, not a copy, and all domes share it, so a clock set here must live until
// another or null is set.
void CLomixThreatDome::SetClock(const tClock* clock) { g_clock = clock ? clock : &kPlatformClock; }

// Both ways of creating call this first, so a build that fails leaves no earlier primitive in
// view. The handle is nulled, which makes a second call harmless to the engine.
void CLomixThreatDome::Destroy() {
  if (m_pInstance) {
    TryLomix(Lx().PrimitiveRemove(m_pInstance));
    m_pInstance = nullptr;
  }
  m_pPoints = {};
  m_pLines = {};
  CountMesh();
}

bool CLomixThreatDome::Show(int on) {
  if (!m_pInstance) return false;
  TryLomix(Lx().PrimitiveSetVisible(m_pInstance, on));
  return true;
}

// The largest divisor from 2 to 8 that still leaves more than 10 arcs wins, and 1 stands when
// there is none. For 36 sectors, 2 leaves 18 and 3 leaves 12, but 4 leaves only 9, so the result
// is 3.
int CLomixThreatDome::RingSpacing(int sectors) {
  int k = 1;
  for (int i = 2; i <= 8; ++i)
    if (sectors % i == 0 && sectors / i > 10) k = i;
  return k;
}

// The indices are narrowed to 16 bits here without a test; CreateThreatDome checks the counts
// against kIndexLimit before the engine sees them.
void CLomixThreatDome::AddSegment(int a, int b) {
  m_pLines.push_back(static_cast<unsigned short>(a));
  m_pLines.push_back(static_cast<unsigned short>(b));
  CountMesh();
}

// Extends the line of one ray: the new point is joined to the previous one and takes its place.
// The highest top and the steepest angle so far are kept in the caller's variables, and neither
// ever falls.
void CLomixThreatDome::AddPoint(double x, double height, double y, double top, double& highest, double angle,
                                double& elevation, int& previous) {
  highest = std::max(highest, top);
  elevation = std::max(elevation, angle);
  const int index = AddPoint(x, height, y);
  AddSegment(previous, index);
  previous = index;
}

int CLomixThreatDome::AddPoint(double x, double height, double y) {
  m_pPoints.insert(m_pPoints.end(), {x, height, y});
  CountMesh();
  return GetNumPoints() - 1;
}

int CLomixThreatDome::AddLineIndices(int a, int b) {
  if (a != 0 && b != 0) AddSegment(a, b);
  return 0;
}

int CLomixThreatDome::Create(double x, double height, double y, double range, double minElevation, double rangeStep,
                             double fromAzimuth, double toAzimuth, double azimuthStep) {
  Destroy();
  // The floor of 0.01 degrees keeps a zero or negative step from dividing badly; a whole circle
  // then has at most 36000 sectors.
  const double step = std::max(azimuthStep, 0.01);
  double span = std::fabs(toAzimuth - fromAzimuth);
  if (span == 0) span = 360;
  // A span that is not a number, or one that would give more sectors than
  // the counter holds, makes no mesh.
  const double count = span / step;
  // Written as a negated comparison because a value that is not a number fails every comparison
  // and so ends here too.
  if (!(count < 1.0e6)) return 0;
  const int sectors = std::max(static_cast<int>(count), 3);
  // The lowest elevation travels as an opening angle: 10 degrees gives 160, from which
  // CreateThreatDome gets 90 - 80 = 10 back.
  const double aperture = 180 - 2 * minElevation;
  double centre[3] = {x, height, y};
  void* instance = nullptr;
  if (CreateThreatDome(&instance, centre, range, aperture, rangeStep, fromAzimuth, toAzimuth, sectors) != 0)
    return 0;
  m_pInstance = instance;
  InstaceChanged(nullptr, instance);
  return 1;
}

int CLomixThreatDome::CreateThreatDome(void** instance, double* centre, double range, double aperture,
                                       double rangeStep, double fromAzimuth, double toAzimuth, int sectors) {
  if (!instance || !centre || range == 0 || rangeStep == 0 || sectors <= 0) return kNullHandle;
  // Values no mesh can be made of (not numbers, or more samples a ray than
  // the counter holds) are refused like a zero range.
  if (!std::isfinite(range) || !std::isfinite(rangeStep) || !std::isfinite(aperture) ||
      !std::isfinite(fromAzimuth) || !std::isfinite(toAzimuth) || std::fabs(range / rangeStep) > kMaxSamples)
    return kNullHandle;
  *instance = nullptr;
  const int W = kRingSteps;
  const double R = range;
  const int N = sectors;
  const int n = std::max(static_cast<int>(R / rangeStep), 1);
  // The step is stretched so that the last sample falls exactly on the range: a range of 1000 with
  // a step of 300 gives 3 samples, 333.3 apart.
  const double L = R / n;
  const double e0 = 90 - aperture / 2;
  const int k = RingSpacing(N);
  double lo = std::min(fromAzimuth, toAzimuth), hi = std::max(fromAzimuth, toAzimuth);
  // Equal azimuths stand for the whole circle from that azimuth (at 0 as
  // well as elsewhere): the sectors then spread over 360 degrees instead of
  // all falling on one heading.
  const bool equal = lo == hi;
  if (equal) hi = lo + 360;
  const double span = hi - lo;
  const bool full = equal || (lo == 0 && hi == 360);

  m_pPoints.clear();
  m_pLines.clear();
  CountMesh();
  // The reserve of the counts, within what the index limit can use; the
  // arrays grow past it when samples add more.
  const double pointReserve = double(W + 1) * (N / k) + 2 + double(n + 1) * N;
  const double lineReserve = 3.0 * (n + 1) * N + 4.0 * (W + 1) * (N / k);
  m_pPoints.reserve(static_cast<size_t>(std::min(pointReserve, double(kIndexLimit))) * 3);
  m_pLines.reserve(static_cast<size_t>(std::min(lineReserve, double(kIndexLimit) + 4)));
  // An entry of 0 means that the arc has no point at that step. Point 0 is the centre and never
  // part of an arc, so the value is free for this.
  std::vector<int> current(W, 0), previousRing(W, 0), firstRing(W, 0);
  long long frequency = 0;
  if (!g_clock->frequency(&frequency)) frequency = -1;

  void* system = nullptr;
  int rc = 0;
  tVec C{centre[0], centre[1], centre[2]};
  // Each point is moved from the centre afresh, so errors do not add up along a ray.
  auto move = [&](double pitchDegrees, double& heading, double distance, tVec& out) {
    out = C;
    return Lx().GeoMove(&out.x, &out.h, &out.y, pitchDegrees, &heading, 0, 0, 0, distance, system);
  };

  do {
    const tSurface atCentre = Surface(C.x, C.y);
    // Unlike the samples below, the centre must lie inside the database: kOutsideDatabase also
    // ends the build here.
    if (atCentre.rc != 0) {
      rc = atCentre.rc;
      break;
    }
    // The height passed in counts from the surface: 50 above ground at 200 becomes 250. The sum is
    // also written back into the caller's array.
    C.h += atCentre.q;
    centre[1] = C.h;
    if (ViewServices().IsGeographic()) {
      const double base[3] = {C.x, C.h, C.y};
      rc = Lx().GeoCreateCoordSys(&system, nullptr, "LatLongTangLocal", nullptr, nullptr, base);
      if (rc != 0) {
        // Nulled so that the release at the end is skipped for a system that was not made.
        system = nullptr;
        break;
      }
    }
    double heading0 = 0;
    rc = Lx().GeoMove(&C.x, &C.h, &C.y, 0, &heading0, 0, 0, 0, 0, system);
    if (rc != 0) break;
    // The centre must be point 0 and the apex point 1, since the segments below name them by these
    // numbers.
    AddPoint(C.x, C.h, C.y);
    AddPoint(C.x, C.h + R, C.y);
    if (!full) AddSegment(0, 1);

    bool marked = false;
    long long mark = 0;
    unsigned long lastPercent = 0;
    int firstFar = -1, previousFar = -1;
    for (int s = 0; s < N && rc == 0; ++s) {
      // The progress step.
      long long now = 0;
      // The mark moves on with each quick sector, so the time measured is that of one sector. A
      // slow one leaves marked false, which makes a report due, and the next sector only starts
      // the measurement again. Without a usable frequency, reports come instead whenever the
      // percentage has grown by at least 10.
      if (frequency > 0 && g_clock->counter(&now)) {
        const bool had = marked;
        marked = false;
        if (!had || double(now - mark) / double(frequency) * 1000 <= kReportMilliseconds) {
          marked = true;
          mark = now;
        }
      }
      const unsigned long percent = static_cast<unsigned long>(100LL * s / N);
      const bool due = (frequency > 0 && !marked) || (frequency == -1 && percent > lastPercent + 9);
      if (due && m_pfnProgress) {
        m_pfnProgress(nullptr, lastPercent, nullptr);
        lastPercent = percent;
      }

      // a. The ray.
      int prev = 0;
      double H = 0;
      bool blocked = false;
      // With 36 sectors over 360 degrees the rays stand at 0, 10 and so on to 350, so the last
      // does not repeat the first.
      const double azimuth = lo + s * span / N;
      double heading = azimuth;
      double e = e0 * kRad;
      // b. Samples along the ray.
      for (int j = 1; j <= n && rc == 0; ++j) {
        tVec P;
        rc = move(e * kDeg, heading, L * j, P);
        if (rc != 0) break;
        const tSurface sp = Surface(P.x, P.y);
        if (sp.rc != 0 && sp.rc != kOutsideDatabase) {
          rc = sp.rc;
          break;
        }
        const double q = sp.q;
        // Samples above the surface are passed over until the ray first meets something. From then
        // on each later sample is tested by its angle, because the ray has been lifted and higher
        // ground may follow.
        if (!(blocked || (sp.rc != kOutsideDatabase && P.h < q))) continue;
        if (!sp.hit) {
          const double dx = P.x - C.x, dh = q - C.h, dy = P.y - C.y;
          // Ground at or beyond the range, measured in three dimensions, does not block the ray; a
          // visual object is not put to this test.
          if (std::sqrt(dx * dx + dh * dh + dy * dy) >= R) continue;
        }
        const double d = std::fabs(std::cos(e) * L * j);
        // The elevation at which the surface is seen from the centre. With e = 0, L = 100 and j =
        // 5 the distance is 500, and ground 50 above the centre gives atan(0.1), about 5.7
        // degrees, so the ray is lifted to that.
        const double a = std::atan((q - C.h) / d);
        if (a > e) {
          if (!sp.hit) {
            if (q != 0) AddPoint(P.x, q, P.y, q, H, a, e, prev);
          } else {
            tVec candidate{};
            int hitProbe = -1;
            // Searches the last step in fifths for the front of the object: with L = 100 and j = 5
            // the probes stand at 400, 420 and on to 500. The candidate stays at the last probe
            // before the object, never below the surface there.
            for (int r = 0; r < 6; ++r) {
              tVec probe;
              rc = move(e * kDeg, heading, L * (j - 1) + 0.2 * L * r, probe);
              if (rc != 0) break;
              if (r == 0) candidate = probe;
              const tSurface sr = Surface(probe.x, probe.y);
              if (sr.rc != 0 && sr.rc != kOutsideDatabase) {
                rc = sr.rc;
                break;
              }
              if (sr.hit) {
                hitProbe = r;
                break;
              }
              candidate = {probe.x, std::max(probe.h, sr.q), probe.y};
            }
            if (rc != 0) break;
            if (hitProbe >= 0) {
              const double dd = std::fabs((L * (j - 1) + 0.2 * L * (hitProbe - 1)) * std::cos(e));
              // This point stands in front of the object and may already raise e, so the test of
              // the top below compares with the new angle.
              AddPoint(candidate.x, candidate.h, candidate.y, candidate.h, H,
                       std::atan((candidate.h - C.h) / dd), e, prev);
              double dz = q - C.h, t = q;
              if (std::sqrt(dz * dz + dd * dd) >= R) {
                // A top outside the dome is cut back to the sphere: with a range of 1000 and a
                // distance of 600 at most 800 remain above the centre.
                dz = std::sqrt(std::max(R * R - dd * dd, 0.0));
                t = C.h + dz;
              }
              const double top = std::atan(dz / dd);
              if (top > e) AddPoint(candidate.x, t, candidate.y, t, H, top, e, prev);
            } else if (candidate.h != 0) {
              // No probe met the object, so the last one is used; it lies at the sample's own
              // distance, which is why the angle a still applies.
              AddPoint(candidate.x, candidate.h, candidate.y, candidate.h, H, a, e, prev);
            }
          }
        }
        blocked = true;
      }
      if (rc != 0) break;
      // c. The far point.
      tVec F;
      rc = move(e * kDeg, heading, R, F);
      if (rc != 0) break;
      // The far point is raised to the highest top met on this ray, so the outer edge does not dip
      // below an obstacle in front of it.
      H = std::max(H, F.h);
      tSurface sf = Surface(F.x, F.y);
      if (sf.rc == kOutsideDatabase) {
        // Outside the database there is no surface to respect, so the ray's own height is taken
        // and the maximum below changes nothing.
        sf.q = F.h;
      } else if (sf.rc != 0) {
        rc = sf.rc;
        break;
      }
      H = std::max(H, sf.q);
      const int u = AddPoint(F.x, H, F.y);
      AddSegment(prev, u);
      current[0] = u;
      if (previousFar >= 0) AddSegment(previousFar, u);
      prev = u;
      // d. The ring.
      if (s % k == 0 || (!full && s == N - 1)) {
        for (int i = 1; i < W; ++i) {
          tVec Q;
          // The arc climbs from e0 towards 90 degrees, which it would reach at i = W; the apex
          // takes that place. Steps lower than H are left out, so the arc starts above the
          // obstacle.
          rc = move(e0 + i * (aperture / 2) / W, heading, R, Q);
          if (rc != 0) break;
          if (H <= Q.h) {
            const int qi = AddPoint(Q.x, Q.h, Q.y);
            AddSegment(prev, qi);
            prev = qi;
            current[i] = qi;
            // Step 0 is not joined here, because the far points of neighbouring sectors are
            // already linked above.
            if (previousRing[i] != 0) AddSegment(previousRing[i], qi);
            // An open dome gets its two side walls from lines between the first and last arcs and
            // the centre.
            if (!full && (s == 0 || s == N - 1)) AddSegment(qi, 0);
          } else {
            current[i] = 0;
          }
        }
        if (rc != 0) break;
        AddSegment(prev, 1);
        // Copied before current is cleared; the first arc is kept as well, for closing the circle
        // after the loop.
        previousRing = current;
        if (s == 0) firstRing = current;
        std::fill(current.begin(), current.end(), 0);
      }
      // e.
      if (s == 0) firstFar = u;
      previousFar = u;
      // A mesh past the index limit is refused in the end; stopping here
      // keeps a huge sector count from growing the arrays without bound.
      if (GetNumLines() >= kIndexLimit) rc = kTooManyIndices;
    }
    if (rc != 0) break;
    // Only a whole circle joins its last sector to its first; an open one ends at its side walls.
    if (full) {
      if (previousFar >= 0 && firstFar >= 0) AddSegment(previousFar, firstFar);
      for (int i = 1; i < W; ++i)
        if (firstRing[i] != 0 && previousRing[i] != 0) AddSegment(firstRing[i], previousRing[i]);
    }
    if (GetNumLines() >= kIndexLimit || GetNumPoints() >= kIndexLimit) {
      rc = kTooManyIndices;
      break;
    }
    unsigned short triangle[3] = {0, 1, 2};
    rc = Lx().PrimitiveAddIndexedVector(instance, GetNumPoints(), m_pPoints.data(), 3, triangle, GetNumLines(),
                                        m_pLines.data());
    if (rc == 0 && m_pfnProgress) m_pfnProgress(nullptr, 100, nullptr);
  } while (false);

  // Every break above leads here, so the coordinate system is released on failure too.
  if (system) Lx().GeoReleaseCoordSys(system);
  return rc;
}

int CLomixThreatDome::CreateFromStream(const char* text, int length) {
  Destroy();
  void* instance = nullptr;
  if (CreateThreatDomeFromStream(&instance, text, length) != 0) return 0;
  m_pInstance = instance;
  if (instance) InstaceChanged(nullptr, instance);
  return 1;
}

// A text without a version, or without one of the four mesh keys, returns 0 with a null instance.
// CreateFromStream then reports success but has no primitive. Unreadable text and versions below
// the present one are refused.
int CLomixThreatDome::CreateThreatDomeFromStream(void** instance, const char* text, int length) {
  if (!instance) return 0;
  *instance = nullptr;
  CXMLTree tree;
  if (!text || length <= 0 || !tree.ReadFromBuffer(text, length)) return kBadStream;
  CXMLNode* root = tree.m_pRoot;
  char* value = nullptr;
  if (!root->GetKey(kKeyVersion, &value)) return 0;
  int version = 0;
  root->GetKey(kKeyVersion, &version);
  if (version < m_nVersion) return kBadStream;
  const bool all = root->GetKey(kKeyNumPoints, &value) && root->GetKey(kKeyPoints, &value) &&
                   root->GetKey(kKeyNumLines, &value) && root->GetKey(kKeyLines, &value);
  if (!all) return 0;
  int numPoints = -1, numLines = -1;
  root->GetKey(kKeyNumPoints, &numPoints);
  root->GetKey(kKeyNumLines, &numLines);
  unsigned char* pointBytes = nullptr;
  unsigned char* lineBytes = nullptr;
  int pointLength = 0, lineLength = 0;
  const bool decoded =
      root->GetKey(kKeyPoints, &pointBytes, &pointLength) && root->GetKey(kKeyLines, &lineBytes, &lineLength);
  int rc = 0;
  // Counts that are negative or larger than their blocks, and line indices
  // that name no point, are refused rather than read past the blocks.
  if (!decoded || numPoints < 0 || numLines < 0 || numPoints > pointLength / 24 || numLines > lineLength / 2) {
    rc = kBadStream;
  } else {
    std::vector<double> points(static_cast<size_t>(numPoints) * 3);
    for (size_t i = 0; i < points.size(); ++i) points[i] = ReadLittleDouble(pointBytes + 8 * i);
    std::vector<unsigned short> lines(static_cast<size_t>(numLines));
    for (size_t i = 0; i < lines.size() && rc == 0; ++i) {
      lines[i] = static_cast<unsigned short>(lineBytes[2 * i] | (lineBytes[2 * i + 1] << 8));
      if (lines[i] >= numPoints) rc = kBadStream;
    }
    if (rc == 0) {
      if (CUnits::m_nConversionKey != -1)
        for (int p = 0; p < numPoints; ++p) CUnits::ConvertCoord(points[3 * p], points[3 * p + 2], 1);
      unsigned short triangle[3] = {0, 1, 2};
      if (Lx().PrimitiveAddIndexedVector(instance, numPoints, points.data(), 3, triangle, numLines, lines.data()) ==
          0) {
        // The members take the mesh only once the engine has accepted it, so a refused stream does
        // not touch them.
        m_pPoints = std::move(points);
        m_pLines = std::move(lines);
        CountMesh();
      } else {
        *instance = nullptr;
      }
    }
  }
  // Both blocks are released whatever the outcome, which is why the checks above set rc and do not
  // return.
  CXMLTree::Release(pointBytes);
  CXMLTree::Release(lineBytes);
  return rc;
}

// Returns 0 with a null text for an empty mesh or a failed write. On success the buffer comes from
// new[] and passes to the caller, who must free it with delete[].
int CLomixThreatDome::SaveThreatDomeToStream(char** text, int* length) {
  if (!text || !length) return 0;
  *text = nullptr;
  *length = 0;
  if (m_nNumPoints == 0 || m_pPoints.empty() || m_nNumLines == 0 || m_pLines.empty()) return 0;
  CXMLTree tree;
  CXMLNode* root = tree.m_pRoot;
  std::vector<unsigned char> pointBytes(m_pPoints.size() * 8);
  for (size_t i = 0; i < m_pPoints.size(); ++i) WriteLittleDouble(pointBytes.data() + 8 * i, m_pPoints[i]);
  std::vector<unsigned char> lineBytes(m_pLines.size() * 2);
  for (size_t i = 0; i < m_pLines.size(); ++i) {
    lineBytes[2 * i] = static_cast<unsigned char>(m_pLines[i] & 0xFF);
    lineBytes[2 * i + 1] = static_cast<unsigned char>(m_pLines[i] >> 8);
  }
  const bool set = root->SetKey(kKeyVersion, m_nVersion) && root->SetKey(kKeyNumPoints, GetNumPoints()) &&
                   root->SetKey(kKeyPoints, pointBytes.data(), static_cast<int>(pointBytes.size())) &&
                   root->SetKey(kKeyNumLines, GetNumLines()) &&
                   root->SetKey(kKeyLines, lineBytes.data(), static_cast<int>(lineBytes.size()));
  if (!set) return 0;
  // One byte more than the text needs, and the buffer starts zeroed, so the text ends in a zero.
  const int size = tree.GetTextSize(0) + 1;
  char* buffer = new char[size]();
  int written = 0;
  if (!tree.WriteToBuffer(buffer, &written, 0)) {
    delete[] buffer;
    return 0;
  }
  *text = buffer;
  *length = written;
  return 1;
}
