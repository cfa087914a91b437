#include "tools/project/makedemo/MakeDemo.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/media/image/WritePng.h"
#include "tools/models/xwrite/XWriter.h"
#include "tools/project/flypack/FlyPack.h"
#include "wximpl/xml/XMLNode.h"
#include "wximpl/xml/XMLTree.h"

namespace makedemo {

namespace {

// The start message and the message the label's hot link shows.
constexpr unsigned kStartMessage = 7, kLinkMessage = 8;

}  // namespace

const std::vector<tGroup>& Groups() {
  static const std::vector<tGroup> groups = {
      {-1, "Field", false, false},
      {0, "Inner", false, false},
      {-1, "Buildings", false, false},
      {-1, "Locked", true, false},
      // A group whose parent line does not exist.
      {99, "Orphan", false, true},
  };
  return groups;
}

// Shapes lie on the ground (height type 2); colours are line red, green,
// blue, then fill red, green, blue. A flat shape's vertices are x, height, y.
const std::vector<tRow>& Table() {
  static const std::vector<tRow> table = {
      // The shapes field: four filled squares in the north-west quarter.
      {"2D_PRIMITIVES", "Plot", 0, 101,
       "1 1 0 0 0 230 40 40 2 4 @x.10 0 @y.10 @x.20 0 @y.10 @x.20 0 @y.20 @x.10 0 @y.20", false,
       "a red square in the group Field"},
      {"2D_PRIMITIVES", "Plot", 1, 102,
       "1 1 0 0 0 40 200 60 2 4 @x.25 0 @y.10 @x.35 0 @y.10 @x.35 0 @y.20 @x.25 0 @y.20", false,
       "a green square in Field/Inner, named as the red one"},
      {"2D_PRIMITIVES", "Blue plot", -1, 103,
       "1 1 0 0 0 40 80 230 2 4 @x.10 0 @y.25 @x.20 0 @y.25 @x.20 0 @y.35 @x.10 0 @y.35", false,
       "a blue square at the root"},
      {"2D_PRIMITIVES", "Yellow plot", 3, 104,
       "1 1 0 0 0 240 220 40 2 4 @x.25 0 @y.25 @x.35 0 @y.25 @x.35 0 @y.35 @x.25 0 @y.35", false,
       "a yellow square in the locked group"},
      {"2D_PRIMITIVES", "Track", 0, 105, "0 0 250 40 250 0 0 0 2 3 @x.08 0 @y.38 @x.22 0 @y.42 @x.37 0 @y.38 (LW) 3 0",
       false, "a magenta polyline in Field, under the squares"},
      // The other flat shapes east and south of the squares: a rectangle,
      // a circle of 36 segments and a filled arrow pointing east.
      {"2D_PRIMITIVES", "Orange rectangle", 0, 107, "2 1 0 0 0 240 140 30 2 @x.40 @y.10 @x.48 @y.20 0 0", false,
       "an orange rectangle in Field"},
      {"2D_PRIMITIVES", "Cyan circle", -1, 108, "6 1 0 0 0 40 210 210 2 36 @x.44 @y.30 0 @w.035", false,
       "a cyan circle at the root"},
      {"2D_PRIMITIVES", "Arrow", -1, 109, "5 1 0 0 0 150 60 200 2 1 @x.10 @y.46 @x.34 @y.46 0", false,
       "a purple arrow pointing east at the root"},
      // An imagery layer south of the circle: layer.png, its west half
      // white, its east half dark grey, draped over the ground.
      {"2D_PRIMITIVES", "Imagery", -1, 110,
       "11 1 0 0 0 255 255 255 2 4 @x.40 0 @y.40 @x.50 0 @y.40 @x.50 0 @y.50 @x.40 0 @y.50 (GTD) <{>@Flayer.png<}> "
       "<{><}> (GTL) @x.40 @y.40 @x.50 @y.50",
       false, "an imagery layer of two colours at the root"},
      // A best path in the south-west: its search from start to end and
      // the path it found, four points (x, height, y) drawn in yellow.
      {"2D_PRIMITIVES", "Best path", -1, 111,
       "10 0 255 255 0 0 0 0 2 (BstP) @x.05 @y.80 @x.35 @y.86 1 1 1 1 1 1 (Bpp) 4 @x.05 0 @y.80 @x.15 0 @y.90 "
       "@x.25 0 @y.78 @x.35 0 @y.86",
       false, "a yellow best path at the root"},
      // Solids and buildings in the north-east quarter.
      {"3D_PRIMITIVES", "Tower", 2, 201,
       "7 1 60 60 60 200 200 200 0 4 @x.60 @y.10 @x.66 @y.10 @x.66 @y.16 @x.60 @y.16 300 0 (txr1) 3158200 0 "
       "2105520 0 (alt) 300",
       false, "a plain building, which the engine shades in its own grey (its (txr1) colours are not drawn)"},
      {"3D_PRIMITIVES", "Hall", 2, 202,
       "7 1 60 60 60 200 200 200 0 4 @x.72 @y.10 @x.82 @y.10 @x.82 @y.16 @x.72 @y.16 150 1 (txr1) 13158600 0 "
       "3947680 0 (top) 80 4 1 @x.74 @y.12 @x.80 @y.12 @x.80 @y.14 @x.74 @y.14 (alt) 150",
       false, "a building of faces: light walls and a pitched red roof 80 m above the eaves"},
      // The five solids in a row south of the buildings, standing on the
      // ground: box, pyramid, cylinder, cone and a sphere lifted by its
      // radius. Their vertices are x, y; the sphere's x, height, y.
      {"3D_PRIMITIVES", "Box", 2, 204, "0 1 0 0 0 200 70 70 0 @x.52 @y.26 @x.56 @y.30 0 0 @w.02 0 0 0", false,
       "a red box in Buildings"},
      {"3D_PRIMITIVES", "Pyramid", 2, 205, "1 1 0 0 0 220 200 60 0 @x.59 @y.26 @x.63 @y.30 0 0 @w.03 0 0 0", false,
       "a yellow pyramid in Buildings"},
      {"3D_PRIMITIVES", "Cylinder", 2, 206, "2 1 0 0 0 70 170 70 0 36 @x.68 @y.28 0 @w.02 @w.03 0 0 0", false,
       "a green cylinder of 36 sides in Buildings"},
      {"3D_PRIMITIVES", "Cone", 2, 207, "4 1 0 0 0 70 110 220 0 36 @x.75 @y.28 0 @w.02 @w.03 0 0 0", false,
       "a blue cone in Buildings"},
      {"3D_PRIMITIVES", "Sphere", 2, 208, "3 1 0 0 0 230 230 230 0 0 0 24 @x.82 @w.02 @y.28 @w.02 0 0 0", false,
       "a white sphere resting on the ground in Buildings"},
      // Analysis over the low west of the map: a threat dome, orange, whose
      // mesh (the stream) is a hemisphere of the record's range standing on
      // the height of its centre; a line of sight from an observer 150 m
      // above the ground to three targets 100 m above it, at 250 m, the
      // middle one hidden (red), the others seen (green).
      {"THREAT_DOMES", "Dome", -1, 601, "(TD) @x.16 @y.66 70 33023 @w.06 10 50 0 360 0 (XML) @S", false,
       "an orange threat dome at the root"},
      {"LINE_OF_SIGHT", "Sight", -1, 602,
       "(LOS) 3 0 150 100 @x.24 250 @y.58 @x.36 250 @y.52 @x.38 250 @y.60 @x.36 250 @y.68 1 0 1", false,
       "a line of sight to three targets, the middle one hidden"},
      // A model and the labels in the south half.
      {"STATIC_3D_OBJECTS", "Cube", -1, 301, "0 100 0 0 @x.50 @y.60 0 45 0 0 (MdlSrc) <{>@Fcube.x<}>", false,
       "the two-colour test cube, 200 m on a side, turned 45 degrees"},
      {"LABELS", "Peak", 0, 302, "0 0 6 @x.20 @y.70 150 0 (Msg) 8", false,
       "a text label with a hot link to message 8, in Field"},
      {"LABELS", "Marker", -1, 303, "1 0 8 @x.80 @y.70 150 0", false, "a picture label (marker.png)"},
      {"INDEPENDENT_OBJECTS", "", -1, 0, "5000 0 5 0 0 0 (TX) <{>Welcome to the Orvandel demo<}> (SN) 7", false,
       "the start message"},
      {"INDEPENDENT_OBJECTS", "", -1, 0, "5000 0 5 0 0 0 (TX) <{>Peak: the field's highest point<}> (SN) 8", false,
       "the message of the label's hot link"},
      // A ground vehicle shown as a text label (text 1, "Rover"), driving
      // one way east across the south-east at 0.015 of the extent's width a
      // second: 20 s from its first waypoint to its last, where it stops.
      {"DYNAMIC_OBJECTS", "Rover", -1, 501,
       "0 3 1 @w.002 0 @w.015 50 2 , @x.60 @y.85 0 , @x.90 @y.85 0 (Rnt) 0 (NDP) 10 @w.015 @w.015", false,
       "a text-look ground vehicle driving east along two waypoints, one way"},
      // A point cloud (stream 10000) south of the route: its point-cloud
      // items (one box slicer, the default palette, intensities 0 to 255)
      // over the test cube, a hundredth of the extent wide, as no engine of
      // this platform reads a cloud's points.
      {"INDEPENDENT_OBJECTS", "Cloud", -1, 112,
       "10000 0 @w.005 0 0 @x.70 @y.95 0 0 0 0 (MdlSrc) <{>@Fcube.x<}> (CPT) -50 0 -50 50 50 50 0 1 2 0 10 2 <{><}> 0 255 "
       "2 0 1 0 (CPT_FLAT) 0",
       false, "a point-cloud record over the test cube"},
      // The faulty twin's hostile records.
      {"2D_PRIMITIVES", "Broken track", 0, 106, "0 0 250 40 250 0 0 0 2 3 @x.40 0 @y.40 @x.41 z @y.41 @x.42 0 @y.40",
       true, "a polyline with an unreadable vertex"},
      {"2D_PRIMITIVES", "Far serial", -1, 4294967294u,
       "1 1 0 0 0 40 200 200 2 4 @x.02 0 @y.02 @x.04 0 @y.02 @x.04 0 @y.04 @x.02 0 @y.04", true,
       "a square with the serial 4294967294"},
      {"2D_PRIMITIVES", "Negative serial", -1, 0,
       "1 1 0 0 0 200 40 200 2 4 @x.05 0 @y.02 @x.07 0 @y.02 @x.07 0 @y.04 @x.05 0 @y.04 (SN) -1", true,
       "a square with the serial -1"},
      {"STATIC_3D_OBJECTS", "Chaser", -1, 401, "0 10 0 0 @x.90 @y.90 0 0 0 0 (MdlSrc) <{>@Fcube.x<}> (AO) 1 402 0 0 0",
       true, "a cube attached to the next one"},
      {"STATIC_3D_OBJECTS", "Chased", -1, 402, "0 10 0 0 @x.92 @y.90 0 0 0 0 (MdlSrc) <{>@Fcube.x<}> (AO) 1 401 0 0 0",
       true, "a cube attached to the one before: a cycle of two"},
      {"3D_PRIMITIVES", "Odd hall", 2, 203,
       "7 1 60 60 60 200 200 200 0 4 @x.90 @y.02 @x.92 @y.02 @x.92 @y.04 @x.90 @y.04 50 1 (mat) 9 0 1 (alt) 50", true,
       "a building whose (mat) part names material 9 of 2"},
      {"3D_PRIMITIVES", "Flat cylinder", -1, 209, "2 1 0 0 0 70 170 70 0 2 @x.95 @y.28 0 @w.01 @w.02 0 0 0", true,
       "a cylinder of 2 vertices"},
      {"THREAT_DOMES", "Broken dome", -1, 603, "(TD) @x.05 @y.90 20 33023 @w.02 10 50 0 360 0 (XML) @s", true,
       "a threat dome whose stream names a line index equal to its point count"},
      {"DYNAMIC_OBJECTS", "Runaway", -1, 502, "0 99 -1 1 0 7 x 2 , @x.5 @y.9 0 , @x.6 @y.9 0", true,
       "a vehicle whose turn rate is a letter"},
      {"INDEPENDENT_OBJECTS", "Hostile cloud", -1, 114,
       "10000 0 1 0 0 @x.74 @y.93 0 0 0 0 (MdlSrc) <{>@Fcube.x<}> (CPT_BOXES) 0 2147483647", true,
       "a point cloud whose CPT_BOXES count is 2147483647"},
  };
  return table;
}

namespace {

// The mesh stream of a threat dome: a hemisphere of the given radius on the
// height base around (x, y), rings at every 22.5 degrees of elevation joined
// by meridians, points as x, height, y. With `broken` the last line index
// is the point count, one past the last point.
std::string DomeStream(double x, double y, double base, double radius, bool broken) {
  constexpr int kAround = 24, kRings = 4;
  constexpr double kPi = 3.14159265358979323846;
  std::vector<double> points;
  std::vector<unsigned short> lines;
  for (int ring = 0; ring < kRings; ++ring) {
    const double elevation = ring * kPi / 8;
    for (int a = 0; a < kAround; ++a) {
      const double azimuth = a * 2 * kPi / kAround;
      points.insert(points.end(), {x + radius * std::cos(elevation) * std::sin(azimuth), base + radius * std::sin(elevation),
                                   y + radius * std::cos(elevation) * std::cos(azimuth)});
      const int at = ring * kAround + a;
      lines.insert(lines.end(), {static_cast<unsigned short>(at), static_cast<unsigned short>(ring * kAround + (a + 1) % kAround)});
      if (ring + 1 < kRings)
        lines.insert(lines.end(), {static_cast<unsigned short>(at), static_cast<unsigned short>(at + kAround)});
    }
  }
  const int apex = kRings * kAround;
  points.insert(points.end(), {x, base + radius, y});
  for (int a = 0; a < kAround; a += 3)
    lines.insert(lines.end(), {static_cast<unsigned short>((kRings - 1) * kAround + a), static_cast<unsigned short>(apex)});
  if (broken) lines.back() = static_cast<unsigned short>(apex + 1);
  std::vector<unsigned char> pointBytes(points.size() * 8), lineBytes(lines.size() * 2);
  for (size_t i = 0; i < points.size(); ++i) {
    uint64_t bits = 0;
    std::memcpy(&bits, &points[i], 8);
    for (int b = 0; b < 8; ++b) pointBytes[8 * i + b] = static_cast<unsigned char>(bits >> (8 * b));
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    lineBytes[2 * i] = static_cast<unsigned char>(lines[i] & 0xFF);
    lineBytes[2 * i + 1] = static_cast<unsigned char>(lines[i] >> 8);
  }
  CXMLTree tree;
  CXMLNode* root = tree.m_pRoot;
  root->SetKey("ThreatDome\\Version", 1);
  root->SetKey("ThreatDome\\NumPoints", static_cast<int>(points.size() / 3));
  root->SetKey("ThreatDome\\Points", pointBytes.data(), static_cast<int>(pointBytes.size()));
  root->SetKey("ThreatDome\\NumLines", static_cast<int>(lines.size()));
  root->SetKey("ThreatDome\\Lines", lineBytes.data(), static_cast<int>(lineBytes.size()));
  std::vector<char> text(static_cast<size_t>(tree.GetTextSize(0)) + 1);
  int written = 0;
  tree.WriteToBuffer(text.data(), &written, 0);
  return std::string(text.data(), static_cast<size_t>(written));
}

// A placed threat-dome record with its "@S" (or, broken, "@s") replaced by
// the stream of the hemisphere its centre, centre height and range give.
std::string WithDomeStream(std::string record) {
  for (const char* token : {"@S", "@s"}) {
    const size_t at = record.find(token);
    if (at == std::string::npos) continue;
    double x = 0, y = 0, height = 0, range = 0;
    int colour = 0;
    std::sscanf(record.c_str(), "(TD) %lf %lf %lf %d %lf", &x, &y, &height, &colour, &range);
    record.replace(at, 2, "<{>" + DomeStream(x, y, height, range, token[1] == 's') + "<}>");
  }
  return record;
}

}  // namespace

double X(const tExtent& extent, double fraction) { return extent.west + fraction * (extent.east - extent.west); }
double Y(const tExtent& extent, double fraction) { return extent.north + fraction * (extent.south - extent.north); }

std::string Place(const std::string& record, const tExtent& extent) {
  std::string out;
  for (size_t i = 0; i < record.size(); ++i) {
    const char c = record[i];
    if (c != '@' || i + 2 >= record.size()) {
      out += c;
      continue;
    }
    const char axis = record[i + 1];
    const char* start = record.c_str() + i + 2;
    char* end = nullptr;
    const double fraction = std::strtod(start, &end);
    if (end == start || (axis != 'x' && axis != 'y' && axis != 'w')) {
      out += c;
      continue;
    }
    const double value = axis == 'x'   ? X(extent, fraction)
                         : axis == 'y' ? Y(extent, fraction)
                                       : fraction * (extent.east - extent.west);
    char text[64];
    std::snprintf(text, sizeof text, "%.9g", value);
    out += text;
    i = static_cast<size_t>(end - record.c_str()) - 1;
  }
  return out;
}

std::string BaseName(const tOptions& options) { return options.faulty ? "demo-faulty" : "demo"; }

std::string ProjectText(const tOptions& options) {
  const tExtent& e = options.extent;
  std::string text = "[MPT]\nFileName=" + options.database + "\n";
  text += "[DESCRIPTION]\nStartMessage=" + std::to_string(kStartMessage) + "\n";
  char line[512];
  // Straight down over the middle, high enough to see the whole extent.
  std::snprintf(line, sizeof line,
                "[START_POSITION]\nX=%.9g\nY=%.9g\nHeight=%.9g\nYaw=0\nPitch=0\nCameraDeltaPitch=-90\n",
                X(e, 0.5), Y(e, 0.5), 0.9 * (e.east - e.west));
  text += line;
  text += "[FLIGHT_MODEL]\nMax Altitude=100000000\n";
  text += "[INFO_TREE]\nContainer = 0 <{><}> 0\nNameIndex = (INDEX) 3\n";
  int lineNumber = 0;
  for (const tGroup& group : Groups()) {
    if (group.faulty && !options.faulty) continue;
    std::snprintf(line, sizeof line, "%d = %d <{>%s<}> 0 (Grp) %d 16777215\n", lineNumber++, group.parent, group.name,
                  group.locked ? 1 : 0);
    text += line;
  }
  const char* const sections[] = {"STATIC_3D_OBJECTS", "2D_PRIMITIVES", "3D_PRIMITIVES", "LABELS",
                                  "DYNAMIC_OBJECTS",   "THREAT_DOMES",  "LINE_OF_SIGHT", "INDEPENDENT_OBJECTS"};
  // The analysis sections name their records by a key, not by a number.
  const std::map<std::string, std::string> keys = {{"THREAT_DOMES", "ThreatDome"}, {"LINE_OF_SIGHT", "LineOfSight"}};
  std::map<int, int> itemIndex;
  for (const char* section : sections) {
    std::string lines;
    int number = 0;
    for (const tRow& row : Table()) {
      if (std::string(row.section) != section || (row.faulty && !options.faulty)) continue;
      std::string record = WithDomeStream(Place(row.record, e));
      for (size_t at = record.find("@F"); at != std::string::npos; at = record.find("@F"))
        record.replace(at, 2, options.files);
      if (row.group >= 0)
        record += " (InTr2) " + std::to_string(row.group) + " " + std::to_string(itemIndex[row.group]++) + " 1";
      if (row.name[0]) record += std::string(" (Dscrip) <{>") + row.name + "<}>";
      if (row.serial) record += " (SN) " + std::to_string(row.serial);
      const auto key = keys.find(section);
      lines += (key != keys.end() ? key->second : std::to_string(number)) + " = " + record + "\n";
      ++number;
    }
    if (number == 0) continue;
    if (std::string(section) == "LABELS") {
      text += "[BITMAPS]\n0 = " + options.files + "marker.png\n";
      text += "[TEXT]\n0 = 1 1 1 0.1 0.1 0.3 <{>Arial<}> -16 0 0 0 <{>Peak<}> (BA) 1\n";
      // The vehicle's look: light yellow letters on a dark brown box.
      text += "1 = 1 1 0.6 0.35 0.1 0.05 <{>Arial<}> -16 1 0 0 <{>Rover<}> (BA) 1\n";
    }
    text += std::string("[") + section + "]\n" + lines;
  }
  return text;
}

const std::vector<tPath>& TreePaths() {
  static const std::vector<tPath> paths = {
      {"Field", true},         {"Field\\Inner", true},       {"Buildings", true},        {"Locked", true},
      {"Field\\Plot", true},  {"Field\\Inner\\Plot", true}, {"Blue plot", true},        {"Yellow plot", false},
      {"Locked\\Yellow plot", true}, {"Buildings\\Tower", true}, {"Buildings\\Hall", true}, {"Cube", true},
  };
  return paths;
}

std::string ItemPath(const tRow& row) {
  std::string path = row.name;
  // A parent line that does not exist ends the walk, as a bounded one.
  for (int g = row.group, steps = 0; g >= 0 && g < static_cast<int>(Groups().size()) && steps < 16;
       g = Groups()[static_cast<size_t>(g)].parent, ++steps)
    path = std::string(Groups()[static_cast<size_t>(g)].name) + "\\" + path;
  return path;
}

const std::vector<tFill>& Fills() {
  static const std::vector<tFill> fills = {
      // The shapes field's fills at their centres, straight down. They are
      // painted into the terrain, whose 5-6-5 texels cut each channel to its
      // top bits: each probe allows one level of five bits (8).
      {"red square (Field)", "overhead", .15, .15, 0, 0, false, {230, 40, 40}, 8, 0, true},
      {"green square (Field/Inner)", "overhead", .30, .15, 0, 0, false, {40, 200, 60}, 8, 0, true},
      {"blue square (root)", "overhead", .15, .30, 0, 0, false, {40, 80, 230}, 8, 0, false},
      {"yellow square (the locked group)", "overhead", .30, .30, 0, 0, false, {240, 220, 40}, 8, 0, false},
      {"orange rectangle (Field)", "overhead", .44, .15, 0, 0, false, {240, 140, 30}, 8, 0, true},
      {"cyan circle (root)", "overhead", .44, .30, 0, 0, false, {40, 210, 210}, 8, 0, false},
      // The imagery layer's picture lies north up: white in the west half,
      // dark grey in the east half (white as the terrain's 5-6-5 texels hold it).
      {"imagery layer, west half (root)", "overhead", .425, .45, 0, 0, false, {251, 251, 251}, 8, 0, false},
      {"imagery layer, east half (root)", "overhead", .475, .45, 0, 0, false, {40, 40, 40}, 8, 0, false},
      // The buildings from the south-west: flat faces, so every pixel of a
      // face has the face's shade. The tower is a plain building, which the
      // engine shades in its own grey; the hall's walls are its light grey
      // (200) and its roof its red (160 60 60) under the light: its south
      // walls 181, its west walls 139, the tower's south walls 157. A
      // roof slope's shade follows its pitch, which the extent changes (the
      // rooftop is 80 m above the eaves whatever the footprint's size), so
      // the roof's probes take the middle of the shades seen.
      {"tower's south wall (Buildings)", "oblique", .63, .16, 150, 0, false, {157, 157, 157}, 12, 0, false},
      {"hall's south wall (Buildings)", "oblique", .77, .16, 75, 0, false, {181, 181, 181}, 12, 0, false},
      {"hall's west wall (Buildings)", "oblique", .72, .13, 75, 0, false, {139, 139, 139}, 12, 0, false},
      {"hall's south roof slope (Buildings)", "oblique", .77, .15, 190, 0, false, {155, 57, 57}, 12, 0, false},
      {"hall's west roof slope (Buildings)", "oblique", .73, .13, 190, 0, false, {134, 50, 50}, 12, 0, false},
      // The threat dome's wires, orange (255 128 0) drawn at about 0.69
      // opacity over the ground: 177 89 0 plus 0.31 of whatever lies
      // under a wire, so the probe takes the middle of that span and allows
      // it all. Its points: vertices of the hemisphere on its base at 70 m
      // (range 0.06 of the width), where a ring meets a meridian: west on
      // the ring at 22.5 degrees, east on the ring at 45 degrees.
      {"threat dome's wires, west (root)", "analysis", .16 - .06 * .92388, .66, 70, .06 * .38268, true, {216, 128, 39},
       40, 2, false},
      {"threat dome's wires, east (root)", "analysis", .16 + .06 * .70711, .66, 70, .06 * .70711, true,
       {216, 128, 39}, 40, 2, false},
      // The line of sight's lines, one pixel wide and opaque, halfway from the
      // observer to each target (both at 250 m): green to the two it sees,
      // red to the hidden middle one.
      {"line of sight to the north target, seen (root)", "analysis", .30, .55, 250, 0, true, {0, 255, 0}, 12, 3, false},
      {"line of sight to the middle target, hidden (root)", "analysis", .31, .59, 250, 0, true, {255, 0, 0}, 12, 3,
       false},
      {"line of sight to the south target, seen (root)", "analysis", .30, .63, 250, 0, true, {0, 255, 0}, 12, 3, false},
  };
  return fills;
}

std::string PageText(const std::string& projectPath, const std::string& out, const tExtent& extent) {
  const std::string q = "'" + out;
  char view[256];
  std::string text =
      "// The demo project in a page, driven by the plug-in's fixed frame clock\n"
      "// (each frame the same step of time, however long it takes to draw): it\n"
      "// waits for complete views, a frame at quality 100, then " + std::to_string(kFadeFrames) + " frames for the\n"
      "// last blocks to fade in (the terrain fades by the same fixed step).\n"
      "//\n"
      "// The frames drawn since the load: with the fixed frame clock each is\n"
      "// the same step of time, so the vehicle stands where the frame count\n"
      "// puts it.\n"
      "var frames = 0;\n"
      "var complete = false;\n"
      "function wait() {\n"
      "  complete = false;\n"
      "  host.runUntil(function () { return complete; });\n"
      "  var since = frames;\n"
      "  host.runUntil(function () { return frames - since >= " + std::to_string(kFadeFrames) + "; });\n"
      "}\n"
      "// Until the camera has stood still for " + std::to_string(kRestFrames) + " frames; a camera still moving\n"
      "// after " + std::to_string(kRestGuardFrames) + " frames is an error.\n"
      "function rest() {\n"
      "  var last = '', since = frames, start = frames;\n"
      "  host.runUntil(function () {\n"
      "    var p = plugin.GetPositionEx(0x2000);\n"
      "    var now = [p.X, p.Y, p.Height, p.Yaw, p.CameraDeltaPitch].join(' ');\n"
      "    if (now != last) { last = now; since = frames; }\n"
      "    if (frames - start > " + std::to_string(kRestGuardFrames) + ")\n"
      "      throw new Error('the camera did not come to rest within " + std::to_string(kRestGuardFrames) +
      " frames');\n"
      "    return frames - since >= " + std::to_string(kRestFrames) + ";\n"
      "  });\n"
      "}\n"
      "// Logs the camera as NAME=X Y HEIGHT PITCH YAW ROLL, the view's pitch\n"
      "// and yaw from -180 to 180 (the camera reads 270.1 for -89.9).\n"
      "function report(name) {\n"
      "  var p = plugin.GetPositionEx(0x2000);\n"
      "  var pitch = (p.Pitch + p.CameraDeltaPitch) % 360, yaw = (p.Yaw + p.CameraDeltaYaw) % 360;\n"
      "  if (pitch > 180) pitch -= 360;\n"
      "  if (yaw > 180) yaw -= 360;\n"
      "  host.log(name + '=' + [p.X, p.Y, p.Height, pitch, yaw, p.Roll].join(' '));\n"
      "}\n"
      "plugin.setEventSite({ OnRenderQualityChanged: function (q) { complete = q == 100; },\n"
      "                      OnFrame: function () { frames++; } });\n"
      "plugin.LoadEx('" + projectPath + "', '', '', false);\n"
      "// The labels and the vehicle at 0 s and 10 s, after the complete view,\n"
      "// and on until the vehicle has stopped at its last waypoint (20 s).\n"
      "host.runUntil(function () { return complete; });\n"
      "host.runUntil(function () { return frames >= " + std::to_string(kVehicleFrames[0]) + "; });\n"
      "host.log('frames0=' + frames);\n"
      "host.save(" + q + "-vehicle-0s.png');\n"
      "host.runUntil(function () { return frames >= " + std::to_string(kVehicleFrames[1]) + "; });\n"
      "host.log('frames10=' + frames);\n"
      "host.save(" + q + "-vehicle-10s.png');\n"
      "host.runUntil(function () { return frames >= " + std::to_string(kVehicleFrames[2]) + "; });\n"
      "wait();\n"
      "var p = plugin.GetPositionEx(0x2000);\n"
      "host.log('camera=' + [p.X, p.Y, p.Height].join(' '));\n"
      "host.save(" + q + "-overhead.png');\n"
      "var paths = [";
  for (const tPath& path : TreePaths()) {
    // A backslash stands doubled in a script's string.
    std::string quoted;
    for (const char* c = path.path; *c; ++c) quoted += *c == '\\' ? std::string("\\\\") : std::string(1, *c);
    text += "'" + quoted + "', ";
  }
  text += "];\n"
          "for (var i = 0; i < paths.length; i++) host.log('item:' + paths[i] + '=' + plugin.FindItem(paths[i]));\n"
          "var objects = [";
  for (const tRow& row : Table()) {
    if (!row.name[0]) continue;
    std::string quoted;
    for (const char c : ItemPath(row)) quoted += c == '\\' ? std::string("\\\\") : std::string(1, c);
    text += "'" + quoted + "', ";
  }
  text += "];\n"
          "var handles = [];\n"
          "for (var i = 0; i < objects.length; i++) {\n"
          "  handles.push(plugin.FindItem(objects[i]));\n"
          "  host.log('id:' + objects[i] + '=' + plugin.GetLomixObjectID(handles[i]));\n"
          "}\n"
          "plugin.DeleteItem(plugin.FindItem('Field'));\n"
          "wait();\n"
          "host.log('after:Field=' + plugin.FindItem('Field'));\n"
          "host.log('after:Field\\\\Inner\\\\Plot=' + plugin.FindItem('Field\\\\Inner\\\\Plot'));\n"
          "for (var i = 0; i < objects.length; i++)\n"
          "  host.log('gone:' + objects[i] + '=' + plugin.GetLomixObjectID(handles[i]));\n"
          "host.save(" + q + "-deleted.png');\n";
  // The buildings from the south-west, 35 degrees down. Their heights are
  // metres, not fractions of the extent: over a small extent the camera
  // stands back at least 1,200 m so that the tower's top and the hall's
  // roof stay in the view.
  std::snprintf(view, sizeof view, "plugin.FlyTo(%.9g, %.9g, 0, %.9g, 45, -35, 'JumpToLocation');\n", X(extent, 0.72),
                Y(extent, 0.14), std::max(1200.0, 0.25 * (extent.east - extent.west)));
  text += view;
  text += "wait();\nreport('camera-oblique');\nhost.save(" + q + "-oblique.png');\n";
  // The threat dome and the line of sight from the south, 45 degrees down.
  std::snprintf(view, sizeof view, "plugin.FlyTo(%.9g, %.9g, 0, %.9g, 0, -45, 'JumpToLocation');\n", X(extent, 0.24),
                Y(extent, 0.62), 0.45 * (extent.east - extent.west));
  text += view;
  text += "wait();\nreport('camera-analysis');\nhost.save(" + q + "-analysis.png');\n"
          "plugin.FlyToObject('0_301', 0);\n"
          "rest();\nwait();\n"
          "host.save(" + q + "-cube.png');\n"
          "var cube = plugin.FindItem('Cube');\n"
          "plugin.SetVisibility(cube, 0);\nwait();\nhost.save(" + q + "-cube-hidden.png');\n"
          "plugin.SetVisibility(cube, 1);\nwait();\nhost.save(" + q + "-cube-shown.png');\n";
  return text;
}

namespace {

bool WriteText(const std::string& path, const std::string& text, std::string* error) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  if (!out.flush()) {
    *error = "cannot write " + path;
    return false;
  }
  return true;
}

// A 16 x 16 marker: an orange flag with a dark border.
bool WriteMarker(const std::string& path, std::string* error) {
  constexpr int kSide = 16;
  std::vector<uint8_t> rgb(kSide * kSide * 3);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const bool border = x == 0 || y == 0 || x == kSide - 1 || y == kSide - 1;
      uint8_t* p = &rgb[(y * kSide + x) * 3];
      p[0] = border ? 30 : 250;
      p[1] = border ? 30 : 140;
      p[2] = border ? 30 : 20;
    }
  }
  return SavePngRgb(path, kSide, kSide, rgb.data(), error);
}

// The imagery layer's picture: 32 x 16, the west half white, the east
// half dark grey.
bool WriteLayer(const std::string& path, std::string* error) {
  constexpr int kW = 32, kH = 16;
  std::vector<uint8_t> rgb(kW * kH * 3);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      for (int k = 0; k < 3; ++k) rgb[(y * kW + x) * 3 + k] = x < kW / 2 ? 255 : 40;
  return SavePngRgb(path, kW, kH, rgb.data(), error);
}

}  // namespace

bool Write(const std::string& folder, const tOptions& given, std::string* error) {
  tOptions options = given;
  options.files = folder + "/";
  const std::string text = ProjectText(options);
  const std::string base = folder + "/" + BaseName(options);
  if (!WriteText(base + ".ovh", text, error)) return false;
  std::string packed;
  if (!flypack::Pack(text, flypack::tOptions(), packed)) {
    *error = "cannot pack the project";
    return false;
  }
  if (!WriteText(base + ".FLY", packed, error)) return false;
  if (!WriteXFile(folder + "/cube.x", CubeScene(32))) {
    *error = "cannot write " + folder + "/cube.x";
    return false;
  }
  return WriteMarker(folder + "/marker.png", error) && WriteLayer(folder + "/layer.png", error);
}

}  // namespace makedemo
