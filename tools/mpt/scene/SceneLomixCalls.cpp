/*
 * Fills the table of calls through which PlaceScene and RemoveScene reach the engine. Most entries
 * are the engine's functions themselves; small lambdas stand where the table's arguments differ
 * from the engine's, or where a result has to become a string. The lambdas capture nothing, so the
 * table can be copied and kept freely.
 */
#include "tools/mpt/scene/SceneLomixCalls.h"

#include "engine/api/labels/LomixLabels.h"
#include "engine/api/models/LomixLights.h"
#include "engine/api/models/LomixModels.h"
#include "engine/api/primitives/LomixPrimitiveBatch.h"
#include "engine/api/primitives/LomixPrimitiveBuildings.h"
#include "engine/api/primitives/LomixPrimitiveCreate.h"
#include "engine/api/primitives/LomixPrimitiveSetters.h"
#include "engine/api/primitives/LomixPrimitiveSpecial.h"
#include "engine/api/startup/LomixErrors.h"
#include "engine/core/lomix/LomixGlobals.h"
#include "engine/media/image/ImageLoader.h"

namespace mptscene {

namespace {

// How the model family loads a model type (the mesh route ignores it).
constexpr int kModelKind = 1;

}  // namespace

tSceneCalls LomixSceneCalls() {
  tSceneCalls c;
  c.addVector = &LomixPrimitiveAddVector;
  c.addCircle = &LomixPrimitiveAddCircle;
  c.addPoint = &LomixPrimitiveAddPoint;
  c.addBuilding = &LomixPrimitiveAddBuilding;
  // The table's entry has no fourth argument, so it is fixed at 0 here.
  c.addTerrainHole = [](void** handle, int n, double* points) {
    return LomixPrimitiveAddTerrainHole(handle, n, points, 0.0f);
  };
  c.setFillColor = &LomixPrimitiveSetFillColor;
  c.setOutlineColor = &LomixPrimitiveSetOutlineColor;
  c.setLineWidth = &LomixPrimitiveSetLineWidth;
  c.setLinePattern = [](void* handle, uint32_t pattern) { return LomixPrimitiveSetLinePattern(handle, pattern); };
  c.setDrawingMode = &LomixPrimitiveSetDrawingMode;
  c.removePrimitive = &LomixPrimitiveRemove;
  c.labelAddText = [](void** label, _LomixLabel* record, double* position, int alignV, int alignH, double scale,
                      const std::string& framePath, int frameIndex) {
    // A copy, because the frame record takes a pointer to writable characters and framePath is
    // const. It lives until the call returns. An empty path passes no frame record at all.
    std::string image = framePath;
    LomixLabelFrame frame;
    frame.image = image.data();
    frame.frameIndex = frameIndex;
    return LomixLabelAddText(label, record, position, alignV, alignH, scale, framePath.empty() ? nullptr : &frame);
  };
  c.labelRemove = &LomixLabelRemove;
  c.modelLoad = [](void** type, const std::string& folder, const std::string& file) {
    return LomixD3DLoad(type, folder.c_str(), file.c_str(), kModelKind, 0);
  };
  c.modelAdd = &LomixD3DAdd;
  c.modelPosition = &LomixD3DPosition;
  c.modelScale = &LomixD3DScale;
  c.modelOrientation = &LomixD3DSetOrientation;
  c.modelRemove = &LomixD3DRemove;
  c.modelUnload = &LomixD3DUnload;
  // An empty answer means the image is usable; any other text makes CPlacer::Place refuse the
  // label before the engine is asked for it. Opening alone is not enough, so the first frame is
  // decoded as well.
  c.imageRefusal = [](const std::string& path) -> std::string {
    CImageLoader loader(0);
    if (loader.Open(path.c_str()) != 0) {
      // The loader's text after its source line: what failed, and the
      // reader's reason when it gave one.
      const std::string text = GetLomixD3DError();
      // The marker is four characters long, hence the + 4: "a ==> b" gives "b".
      const size_t at = text.find("==> ");
      return at == std::string::npos ? "the image cannot be opened" : text.substr(at + 4);
    }
    if (!loader.NextImage()) return "its first frame cannot be decoded";
    return {};
  };
  c.errorText = [](int code) {
    // A std::string must not be built from a null pointer. The empty text given instead is turned
    // into "the call failed" by OneLine.
    const char* text = LomixGetErrorString(code);
    return std::string(text != nullptr ? text : "");
  };
  return c;
}

}  // namespace mptscene
