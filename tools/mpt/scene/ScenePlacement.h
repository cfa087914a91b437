// Places a scene's objects through the engine's interface calls, one object
// after another in file order, and removes them again.
//
// The calls come in a table (tSceneCalls): the scene tools bind it to the
// engine's Lomix* entries (SceneLomixCalls.h), tests to a recorder. Each
// object is made by the call its kind names and then given its colours,
// width, pattern and drawing mode by the primitive's setters; a call that
// answers with a code other than 0 stops the placement with that code's
// text (the table's errorText) and the scene line it came from.
//
// Threads: the caller's (the engine's interface runs on one thread).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/lomix/Lomix.h"
#include "tools/mpt/scene/SceneReader.h"

namespace mptscene {

// The interface entries a placement uses, in the shapes the placement calls
// them: points as x, height, y triples. An entry left empty is an entry this
// build does not have; an object that needs it fails with its name.
struct tSceneCalls {
  std::function<int(void** handle, int n, double* points, int closed)> addVector;
  std::function<int(void** handle, double* centre, double radius, int segments)> addCircle;
  std::function<int(void** handle, double* position, int style)> addPoint;
  // n points: the first n / 2 the roof corners, then the base corners under them.
  std::function<int(void** handle, int n, double* points)> addBuilding;
  std::function<int(void** handle, int n, double* points)> addTerrainHole;
  std::function<int(void* handle, double red, double green, double blue, double opacity)> setFillColor;
  std::function<int(void* handle, double red, double green, double blue, double opacity)> setOutlineColor;
  std::function<int(void* handle, double width)> setLineWidth;
  std::function<int(void* handle, uint32_t pattern)> setLinePattern;
  std::function<int(void* handle, int mode)> setDrawingMode;
  std::function<int(void* handle)> removePrimitive;
  // framePath empty: no frame.
  std::function<int(void** label, _LomixLabel* record, double* position, int verticalAlign, int horizontalAlign,
                    double scale, const std::string& framePath, int frameIndex)>
      labelAddText;
  std::function<int(void* label)> labelRemove;
  std::function<int(void** type, const std::string& folder, const std::string& file)> modelLoad;
  std::function<int(void** object, void* type)> modelAdd;
  std::function<int(void* object, double x, double height, double y)> modelPosition;
  std::function<int(void* object, double x, double y, double z)> modelScale;
  std::function<int(void* object, double pitch, double yaw, double roll)> modelOrientation;
  std::function<int(void* object)> modelRemove;
  std::function<int(void* type)> modelUnload;
  // The text of a code, as the interface gives it.
  std::function<std::string(int code)> errorText;
  // Why a label's frame image cannot be shown (it cannot be opened, or its
  // first frame cannot be decoded); empty when it can. Left empty, frames
  // are not looked at before the label is made.
  std::function<std::string(const std::string& path)> imageRefusal;
};

// The code a label answers with when its frame image is refused.
constexpr int kSceneFrameRefused = 20003;

// What one placed object left in the engine.
struct tPlacedObject {
  eSceneKind kind = eSceneKind::kPolygon;
  int line = 0;
  void* handle = nullptr;  // primitive, label or model object
  void* type = nullptr;    // a model's loaded type
};

// Places the objects in order. folder is the scene file's folder: models
// and label frames named by a relative path are found there. 0 when every
// object was placed; otherwise the failing call's code, with
// "LINE: KIND: CALL: TEXT (code CODE)" in *error, the objects placed before
// it (and the failing one, when it was made) staying in *placed. An entry
// the table lacks gives -1 and "not available in this build". A label whose
// frame image is refused (imageRefusal) is not made: kSceneFrameRefused
// and "LINE: label: frame FILE: REASON", whether the image would fail to
// open or to decode later, so every refused frame fails the same way.
int PlaceScene(const std::vector<tSceneObject>& objects, const std::string& folder, const tSceneCalls& calls,
               std::vector<tPlacedObject>* placed, std::string* error);

// Removes the placed objects, last first, and empties the list.
void RemoveScene(const tSceneCalls& calls, std::vector<tPlacedObject>* placed);

}  // namespace mptscene
