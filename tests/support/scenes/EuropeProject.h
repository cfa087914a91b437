// A project of a thousand objects over Europe on a globe database, as the
// plug-in reads it: 250 polygons of 8 to 12 corners, half a degree
// wide, painted on the ground; 250 lines of 20 points 5,000 m above it;
// 250 text labels in a frame picture; 250 buildings 15 km high. The same
// project without the objects is the bare one (same database, same start
// position). The objects stand on a grid of 25 x 10 places from 0 to 20 E
// and 42 to 56 N, each family shifted a little inside its cell; the
// numbers come from a fixed sequence, so every run writes the same text.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

namespace europeproject {

constexpr int kEach = 250;  // objects of each family
constexpr int kColumns = 25, kRows = 10;
constexpr double kWest = 0, kEast = 20, kSouth = 42, kNorth = 56;
constexpr double kPi = 3.14159265358979323846;

// A fixed sequence of numbers in 0 .. 1.
class Numbers {
 public:
  double Next() {
    m_state = m_state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(m_state >> 11) / 9007199254740992.0;
  }

 private:
  uint64_t m_state = 12345;
};

// The centre of place i of the grid, moved by (dx, dy) of a cell.
inline void Place(int i, double dx, double dy, double* lon, double* lat) {
  const double cellW = (kEast - kWest) / kColumns, cellH = (kNorth - kSouth) / kRows;
  *lon = kWest + (i % kColumns + 0.5 + dx) * cellW;
  *lat = kSouth + (i / kColumns + 0.5 + dy) * cellH;
}

inline std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6f", v);
  return text;
}

// A filled polygon on the ground (height type 2): 8 to 12 corners on a
// ring about half a degree across; its vertices are x, height, y.
inline std::string Polygon(int i, Numbers& n) {
  double lon = 0, lat = 0;
  Place(i, -0.2, -0.2, &lon, &lat);
  const int corners = 8 + static_cast<int>(n.Next() * 5) % 5;
  std::string record = "1 1 0 0 0 " + std::to_string(60 + i % 180) + " 120 200 2 " + std::to_string(corners);
  for (int k = 0; k < corners; ++k) {
    const double a = 2 * kPi * k / corners, r = 0.25 * (0.8 + 0.4 * n.Next());
    record += " " + Number(lon + r * std::cos(a) / std::cos(lat * kPi / 180)) + " 0 " + Number(lat + r * std::sin(a));
  }
  return record;
}

// A line of 20 points 5,000 m above the ground (height type 0), zigzagging
// east over a degree. Its width is 0, a thin line a pixel wide at any
// distance: a line's width is metres of a ribbon lying flat, and a few
// metres would vanish from hundreds of kilometres away.
inline std::string Line(int i, Numbers& n) {
  double lon = 0, lat = 0;
  Place(i, 0.2, 0.2, &lon, &lat);
  std::string record = "0 0 250 40 250 0 0 0 0 20";
  for (int k = 0; k < 20; ++k)
    record += " " + Number(lon - 0.5 + k / 19.0) + " 5000 " + Number(lat + 0.1 * (n.Next() - 0.5));
  return record + " (LW) 0 0";
}

// A text label (text i of the "TEXT" section) 1,000 m above the ground in
// the frame picture "frame.png" (beside the project). Its scale is 1,000
// (metres a pixel at a metre from the camera, as the engine's scene
// benchmark places its labels): about its own size from a few hundred km,
// where a scale of 1 would leave it far below a pixel.
inline std::string Label(int i) {
  double lon = 0, lat = 0;
  Place(i, 0.3, -0.3, &lon, &lat);
  return "0 " + std::to_string(i) + " 1000 " + Number(lon) + " " + Number(lat) + " 1000 0 (FrmSrc) <{>frame.png<}> 0";
}

// A plain building 15 km high on a square a tenth of a degree wide.
inline std::string Building(int i) {
  double lon = 0, lat = 0;
  Place(i, -0.3, 0.3, &lon, &lat);
  const double h = 0.05;
  return "7 1 60 60 60 200 200 200 0 4 " + Number(lon - h) + " " + Number(lat + h) + " " + Number(lon + h) + " " +
         Number(lat + h) + " " + Number(lon + h) + " " + Number(lat - h) + " " + Number(lon - h) + " " +
         Number(lat - h) + " 15000 0 (alt) 15000";
}

struct tStart {
  double lon, lat, height, deltaPitch;  // degrees, metres, degrees below the horizon (negative)
};

// The families of objects, to write some of them only.
enum : unsigned { kPolygons = 1, kLines = 2, kLabels = 4, kBuildings = 8, kAllFamilies = 15 };

// The project over the database at database seen from start, with the
// objects of the families given (none: the bare project).
inline std::string ProjectText(const std::string& database, const tStart& start, unsigned families) {
  char position[256];
  std::snprintf(position, sizeof position,
                "[START_POSITION]\nX=%g\nY=%g\nHeight=%g\nYaw=0\nPitch=0\nCameraDeltaPitch=%g\n", start.lon,
                start.lat, start.height, start.deltaPitch);
  // The flight model's ceiling is raised above the start height, which the
  // application would otherwise bring down to 30 km.
  const std::string text = "[MPT]\nFileName=" + database + "\n" + position + "[FLIGHT_MODEL]\nMax Altitude=100000000\n";
  if (families == 0) return text;
  Numbers n;
  std::string polygons = "[2D_PRIMITIVES]\n", buildings = "[3D_PRIMITIVES]\n", labels = "[LABELS]\n",
              texts = "[TEXT]\n";
  // Every object's numbers are drawn whether or not its family is written,
  // so that a family alone is the same as in the whole scene; the records
  // of a section are numbered from 0 without a gap.
  int primitive = 0;
  for (int i = 0; i < kEach; ++i) {
    const std::string polygon = Polygon(i, n), line = Line(i, n);
    if (families & kPolygons) polygons += std::to_string(primitive++) + " = " + polygon + "\n";
    if (families & kLines) polygons += std::to_string(primitive++) + " = " + line + "\n";
    if (families & kBuildings) buildings += std::to_string(i) + " = " + Building(i) + "\n";
    if (families & kLabels) {
      texts += std::to_string(i) + " = 1 1 1 0.1 0.1 0.3 <{>Arial<}> -12 0 0 0 <{>Place " + std::to_string(i) +
               "<}> (BA) 1\n";
      labels += std::to_string(i) + " = " + Label(i) + "\n";
    }
  }
  return text + polygons + buildings + texts + labels;
}

}  // namespace europeproject
