// The building's own part of its shape record: the corners, the height and
// style, then the tagged parts "(txr)" (wall and roof textures), "(txr1)"
// (wall and roof colours and fill codes), "(mat)" (the further wall looks),
// "(xz)" (terrain-texture marks and the footprint they were made for),
// "(top)" (the pitched roof's outline), "(res)" (resolution) and "(alt)"
// (the pivot height). The common part before it and the attachable-object
// part after it belong to the shape base.
//
// Reading goes into a tBuildingPart and nothing else, so a record that
// fails anywhere leaves the building untouched. Every list grows as its
// items are read: a count says how many items to read, never how much to
// allocate, and a record that ends early, a negative count, fewer than
// three corners or a number that is not finite fail the whole part.
// Threads: the browser's thread only (coordinate conversion and the file
// lookup of textures are the application's).
#pragma once

#include <functional>
#include <vector>

#include "app/primitives/building/Face.h"
#include "wximpl/string/String.h"

class CProfile;

// The looks a building's faces start from before its record speaks: the
// roof (in the shape's fill colour), every wall (in the shape's line
// colour), the plain side face further wall looks are made from, and the
// roof's texture rotation.
struct tBuildingLooks {
  CFace roof;
  CFace wall;
  CFace side;
  double roofRotate = 0;
};

struct tBuildingPart {
  // x and z of every corner, in the order of the record (converted into
  // the terrain's coordinates on reading).
  std::vector<double> corners;
  double height = 0;
  int style = 0;
  // The roof, then wall i from corner i - 1 to corner i (n + 1 faces).
  std::vector<CFace> faces;
  double roofRotate = 0;
  int terrainTextureCount = 0;
  // One per corner, -1 for none.
  std::vector<int> marks;
  // x and z of the footprint the marks and roof were made for; empty when
  // the record has none (the building then takes its corners).
  std::vector<double> xz;
  bool hasTop = false;
  double rooftopHeight = 3.0;
  int roofStyle = 0;
  // x and z of the pitched roof's outline.
  std::vector<double> outline;
  double resolution = 0;
  bool hasAltitude = false;
  double altitude = 0;

  int Corners() const { return static_cast<int>(corners.size() / 2); }
};

// Resolves a texture file named by the record (in and out).
using TextureResolver = std::function<void(CString&)>;
// The name under which a texture file is written.
using TextureNamer = std::function<CString(const CString&)>;

// Reads the positional items from profile, which stands after the common
// part, and the tagged parts from record. true with part filled; false when
// the part is malformed (part is then of no use).
bool ReadBuildingPart(CProfile& profile, const CString& record, const tBuildingLooks& looks,
                      const TextureResolver& resolve, tBuildingPart& part);

// The part as the record writes it: the corners, height and style; for
// style 1 the look and roof parts; "(alt)" always.
CString WriteBuildingPart(const tBuildingPart& part, const TextureNamer& name);

// The material of every wall 1 to n (faces holds the roof first): wall 1
// has material 0, a later wall the material of the first earlier wall
// with the same look, or the next new material. opener[m] is the wall
// that opened material m.
std::vector<int> WallMaterials(const std::vector<CFace>& faces, std::vector<int>* opener);
