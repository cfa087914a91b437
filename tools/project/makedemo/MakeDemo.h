// The demo project: one project holding objects of many families, organised
// in groups (one of them locked), with a start message, a hot link and an
// auto-start location, written as text from one table whose positions are
// fractions of the database's extent. Also writes the model file the
// project names (the two-colour test cube), its picture (a PNG) and its
// packed ".FLY" form. With `faulty` the table grows the hostile records a
// reader must survive: they are listed in the table beside the clean ones.
#pragma once

#include <string>
#include <vector>

namespace makedemo {

// The database's extent in project coordinates: west and east x, north and
// south y (for a flat map in metres, north above south: y falls southwards).
struct tExtent {
  double west = 0, north = 0, east = 1, south = -1;
};

struct tOptions {
  std::string database;  // the project's database, as the project names it
  tExtent extent;
  bool faulty = false;
  // The folder of the model and the picture the project names, with a
  // trailing slash (the project reader looks files up by the path as
  // written); Write sets it to its folder.
  std::string files;
};

// One row of the table: a record of one section, with the name the tree
// shows and the group it belongs to.
struct tRow {
  const char* section;  // "2D_PRIMITIVES", "3D_PRIMITIVES", "STATIC_3D_OBJECTS", "LABELS", ...
  const char* name;     // the description the tree shows; empty for none
  int group;            // the INFO_TREE line it names, -1 for the root
  unsigned serial;      // its serial number; 0 writes none
  const char* record;   // with @x<f>, @y<f> (positions) and @w<f> (a length) as fractions of the
                        // extent, @F the folder of the files
  bool faulty;          // a hostile record of the faulty twin
  const char* what;     // what the row exercises
};

// The table, clean rows and the twin's hostile rows.
const std::vector<tRow>& Table();

// The groups of the INFO_TREE section, in line order.
struct tGroup {
  int parent;
  const char* name;
  bool locked;
  bool faulty;  // a hostile line of the faulty twin
};
const std::vector<tGroup>& Groups();

// A position or a length of the table in project coordinates.
double X(const tExtent& extent, double fraction);
double Y(const tExtent& extent, double fraction);
// The record with its @ tokens replaced.
std::string Place(const std::string& record, const tExtent& extent);

// The project text.
std::string ProjectText(const tOptions& options);

// Writes into folder: demo.ovh (or demo-faulty.ovh), its packed twin
// demo.FLY (demo-faulty.FLY), cube.x, marker.png and layer.png. False with a message
// when a file cannot be written.
bool Write(const std::string& folder, const tOptions& options, std::string* error);

// The page that shows the project in the host: opens the project at
// projectPath, waits for a complete view (quality 100) and saves
// "<out>-overhead.png"; logs "name=value" lines: the camera, the tree items
// of the table's paths; deletes the group Field and saves "<out>-deleted.png";
// saves the buildings from the south-west ("<out>-oblique.png"), the threat
// dome and the line of sight from the south ("<out>-analysis.png"); flies to the
// cube (FlyToObject) and saves it shown, hidden and shown again
// ("<out>-cube.png", "-cube-hidden.png", "-cube-shown.png").
std::string PageText(const std::string& projectPath, const std::string& out, const tExtent& extent);

// The tree paths the page asks for, and whether the project has them.
struct tPath {
  const char* path;
  bool found;
};
const std::vector<tPath>& TreePaths();

// The tree path the project puts a named row's object at: its groups' names
// from the top, then its own name, joined with backslashes. The page logs
// "id:<path>=<the object's serial text>" after loading and
// "gone:<path>=<the same handle's serial text>" after the group Field is
// deleted (empty once the handle is no longer a tree item).
std::string ItemPath(const tRow& row);

// The probe table: what a view must show at the window point of a world
// point. The world point is (x, y) as fractions of the extent, `height`
// metres plus `heightW` of the extent's width (an object sized by the
// extent) above the ground there, or with `absolute` above the height zero;
// the view is the picture "<out>-<view>.png"
// the page saves, seen from the camera it logs for it ("camera=" for the
// overhead, straight down; "camera-<view>=" X Y HEIGHT PITCH YAW ROLL for
// the others). The pixel there reads `rgb` within `tolerance` per channel;
// with `reach` above 0 (a line one pixel wide) some pixel within `reach`
// pixels of it does. `inDeletedGroup`: deleting the group Field takes the
// shape away (the overhead's probes are read again in "<out>-deleted.png").
struct tFill {
  const char* name;
  const char* view;  // "overhead", "oblique" or "analysis"
  double x, y, height, heightW;
  bool absolute;
  unsigned char rgb[3];
  int tolerance, reach;
  bool inDeletedGroup;
};
const std::vector<tFill>& Fills();

// The vehicle of the table (Rover): a ground vehicle whose label stands
// on its pose, driving one way from (x0, y0) to (x1, y1) (fractions of the
// extent) at `speed` (a fraction of the extent's width a second) from the
// first frame after the load. The page runs on the fixed frame clock of
// kFrameSeconds a frame: it saves the vehicle at the frame counts of
// kVehicleFrames[0] ("<out>-vehicle-0s.png") and [1] ("-vehicle-10s.png",
// 10 s of frames later), then runs on to [2], past its stop at the last
// waypoint (20 s after the load), so that every later view shows it
// standing there.
struct tVehicle {
  double x0, y0, x1, y1, speed;
};
constexpr tVehicle kVehicle{.60, .85, .90, .85, .015};
constexpr double kFrameSeconds = 0.1;
constexpr int kVehicleFrames[3] = {45, 45 + 100, 230};
// The page's waits in frames of the fixed clock: the frames after a
// complete view before it is saved (1.5 s), the frames the camera stands
// still after a flight (1 s), and the frames a flight may take at most.
constexpr int kFadeFrames = 15;
constexpr int kRestFrames = 10;
constexpr int kRestGuardFrames = 1200;

// The base name of the project's files for the options.
std::string BaseName(const tOptions& options);

}  // namespace makedemo
