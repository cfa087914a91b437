// The scene file: a small text file that lists objects to place on a terrain
// database, one object per line. Each line begins with the kind of object,
// which names the interface call that places it, and goes on with fields:
//
//   polygon  fill=#3070ffc0 line=#ffffff drape=1  2,0,48  3,0,48  3,0,49
//   building height=60 fill=#d0b090  2.30,0,48.80  2.31,0,48.80  2.31,0,48.81
//   label    at=2.35,400,48.86 text="Paris" colour=#ffffff background=#203050ff
//
// A token key=value is a field; any other token is a point x,height,y (on a
// globe x is the longitude and y the latitude, in degrees). Texts are in
// double quotes (\" a quote, \\ a backslash, \n a line break); colours are
// #rrggbb or #rrggbbaa. '#' at the start of a line (after blanks) makes the
// line a comment; blank lines are skipped.
//
// The reader only reads: it checks the words, the numbers and which fields
// each kind takes, and leaves the counts and values the engine's own calls
// judge (how many points a polygon needs) to those calls, so that their
// error codes reach the user. It touches no engine.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mptscene {

// The object kinds, each placed by its own interface call.
enum class eSceneKind {
  kPolygon,   // a closed outline: fill and outline colours, draped or in 3D
  kPolyline,  // an open line: colour, width, dash pattern
  kCircle,    // a circle around a centre
  kPoint,     // a point (one vertex or a cross)
  kBuilding,  // an outline extruded upward by a height
  kLabel,     // a text label with an optional frame
  kModel,     // a model file placed, scaled and turned
  kHole,      // an outline cut out of the terrain
};

// The word that starts a line of this kind ("polygon", ...).
const char* SceneKindName(eSceneKind kind);

struct tScenePoint {
  double x = 0, height = 0, y = 0;
};

// Components 0 to 1.
struct tSceneColour {
  double red = 0, green = 0, blue = 0, opacity = 1;
};

struct tSceneObject {
  eSceneKind kind = eSceneKind::kPolygon;
  int line = 0;                        // where it stands in the file, from 1
  std::vector<tScenePoint> points;     // outline or line (polygon, polyline, building, hole)
  tScenePoint at;                      // centre or position (circle, point, label, model)
  std::optional<tSceneColour> fill;    // fill colour (building: walls and roof)
  std::optional<tSceneColour> outline; // outline or line colour (field line=)
  int drape = 0;                       // drawing mode: 0 in 3D, 1 to 3 painted into the terrain
  double width = 0;                    // line width in metres (world units); 0 a thin line
  std::optional<uint32_t> pattern;     // 32-bit dash pattern of the line
  double radius = 0;                   // circle
  int segments = 36;                   // circle
  int style = 0;                       // point: 0 one vertex, 1 a cross
  double height = 0;                   // building: roof above the base
  std::string text;                    // label: lines separated by "\n"
  tSceneColour textColour{1, 1, 1, 1};   // label
  tSceneColour background{0, 0, 0, 0};  // label; opacity 1 paints it behind the text
  std::string frame;                   // label: the frame image ("" none)
  int frameIndex = 0;                  // label: which frame of the image
  int verticalAlign = 0, horizontalAlign = 0;  // label: 0 none, 1 full, 2 half offset
  double scale = 1;                    // label, model
  std::string file;                    // model: the model file
  tScenePoint orientation;             // model: pitch, yaw, roll in degrees
};

struct tSceneError {
  int line = 0;         // from 1
  std::string message;  // what is wrong with the line
};

// The most vertices a scene's objects may take together. Placing costs
// time and memory by the vertex (20,000 circles of 4,096 segments, a file
// of 1.4 MB, took 39 s and 4.7 GB); a scene past the budget is refused at
// the line where its total passed it.
constexpr int64_t kSceneVertexBudget = 1000000;

// The vertices an object takes: a circle its segments, an outline or a line
// its points, a building twice its outline (base and roof), a point 1 (4 as
// a cross), a label its 4 corners, a model none of the scene's own.
int64_t SceneObjectVertices(const tSceneObject& object);

// Reads the scene text. True with the objects in file order; false with the
// first bad line's number and what is wrong in *error (objects then holds
// the lines before it). The objects' vertices together must stay within
// kSceneVertexBudget.
bool ParseScene(std::string_view text, std::vector<tSceneObject>* objects, tSceneError* error);

// One object as a scene line (no line end) that reads back to the same
// record (its line number aside): fields at their defaults are left out.
// Scenes that tools and tests generate are written with it.
std::string FormatSceneObject(const tSceneObject& object);

// Reads a scene file; a file that cannot be read is an error of line 0.
bool ReadSceneFile(const std::string& path, std::vector<tSceneObject>* objects, tSceneError* error);

}  // namespace mptscene
