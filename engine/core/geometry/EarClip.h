// The engine's one ear clipper and the step that lays a 3D face flat in a
// coordinate plane before it is clipped. Its users follow rules of their own
// where a polygon is awkward (corners repeated, corners turning the wrong
// way, ears that never come free); tEarClipOptions says which rules apply.
//
// Turns are those of direction_of_triangle2D: the sign of triangle2D_area,
// compared against a tolerance.
//
// Thread rules: no state; any thread may call any function.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/geometry/Geometry2D.h"

// Which corners the working copy leaves out.
enum class eEarDuplicates {
  kKeepAll,           // every corner, repeated or not
  kRepeatsAndSecond,  // a corner equal to the one kept before it, and the
                      // second to last when it equals the first
  kRepeatsAndLast,    // a corner equal to the one kept before it, and the
                      // last when it equals the first
  kRepeatsAndClosing  // a corner equal to the one kept before it, then the
                      // last kept one when it equals the first
};

// How candidates are counted before the clipper gives up.
enum class eEarGiveUp {
  kWrongTurnsPerCut,  // wrong turns since the last cut reach the corner count;
                      // rejections in a row exceed it
  kWrongTurnsInARow,  // wrong turns in a row reach the corner count;
                      // rejections in a row exceed it
  kFailuresPerCut     // candidates since the last cut, wrong or rejected,
                      // reach the corner count
};

// What is kept when the clipper gives up.
enum class eEarOnGiveUp {
  kDropAll,      // no triangle
  kKeepPartial,  // the triangles cut so far
  kFanRest       // the triangles cut so far and a fan of the corners left
};

// Where the next candidate starts after a cut. Candidates are (s, s + 1,
// s + 2) of the working copy; s moves by the step before each test.
enum class eEarAfterCut {
  kKeepIndex,     // s keeps its number
  kFollowCorner,  // s stays on its corner
  kRestart        // the first candidate is again the one centred on corner 0
};

// Which working corners keep a candidate from being an ear. The triangle's
// corners and edges count as inside.
enum class eEarBlockers {
  kAll,               // every other corner
  kAllButAtEnds,      // those not lying on the candidate's first or last corner
  kReflexNotAtCorner  // those not turning the polygon's way, nor lying on one
                      // of the candidate's corners
};

struct tEarClipOptions {
  int step = 1;  // +1 or -1
  double tolerance = 0;
  eEarDuplicates duplicates = eEarDuplicates::kKeepAll;
  eEarGiveUp giveUp = eEarGiveUp::kWrongTurnsPerCut;
  eEarOnGiveUp onWrongTurns = eEarOnGiveUp::kDropAll;
  eEarOnGiveUp onRejections = eEarOnGiveUp::kDropAll;
  eEarAfterCut afterCut = eEarAfterCut::kKeepIndex;
  eEarBlockers blockers = eEarBlockers::kAll;
  bool lastAlways = false;  // the last three corners form a triangle whatever their turn
};

// How a clipping ended: every corner cut, fewer than three corners after
// the duplicates, or given up on wrong turns or on rejections.
enum class eEarResult { kClipped, kTooFewCorners, kWrongTurns, kRejections };

// Ear clipping of the polygon p[0..n-1] turning in direction dir into
// triangles of its corners' numbers, appended to *triangles (3 a triangle).
// A cut whose turn is flat writes no triangle; the last three corners give
// one when they turn dir (or always, by the option). On giving up only what
// the option for the reason keeps is appended.
eEarResult ClipEars(const dPoint2D* p, int n, int dir, const tEarClipOptions& options, std::vector<int>* triangles);

// How a 3D face is laid flat.
enum class eFlattenRule {
  kByExtent,  // drop the axis of the smallest extent: (x, y) when z spans
              // less than both, else (y, z) when x spans less than both,
              // else (x, z)
  kByNormal   // drop the largest axis of the face's normal (summed over its
              // edges): (y, z), (z, x) or (x, y)
};

// The face's corners corner(0) .. corner(n - 1) (each 3 doubles) in the
// plane the rule chooses; empty when n < 1 or, by extent, all coincide.
std::vector<dPoint2D> FlattenToPlane(int n, const std::function<const double*(int)>& corner, eFlattenRule rule);
