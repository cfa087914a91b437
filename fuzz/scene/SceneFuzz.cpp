// Reads arbitrary bytes as a scene file. A scene that reads gives objects in
// file order with their line numbers, and each object written back as a line
// reads again to the same record; a scene that does not read names a line
// of the text and says what is wrong.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/mpt/scene/SceneReader.h"

namespace {

using mptscene::tSceneColour;
using mptscene::tSceneObject;
using mptscene::tScenePoint;

bool Same(const tScenePoint& a, const tScenePoint& b) { return a.x == b.x && a.height == b.height && a.y == b.y; }

bool Same(const tSceneColour& a, const tSceneColour& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue && a.opacity == b.opacity;
}

template <typename T>
bool SameOptional(const std::optional<T>& a, const std::optional<T>& b) {
  return a.has_value() == b.has_value() && (!a || Same(*a, *b));
}

bool Same(const tSceneObject& a, const tSceneObject& b) {
  if (a.kind != b.kind || a.points.size() != b.points.size()) return false;
  for (size_t i = 0; i < a.points.size(); ++i)
    if (!Same(a.points[i], b.points[i])) return false;
  return Same(a.at, b.at) && SameOptional(a.fill, b.fill) && SameOptional(a.outline, b.outline) &&
         a.drape == b.drape && a.width == b.width && a.pattern == b.pattern && a.radius == b.radius &&
         a.segments == b.segments && a.style == b.style && a.height == b.height && a.text == b.text &&
         Same(a.textColour, b.textColour) && Same(a.background, b.background) && a.frame == b.frame &&
         a.frameIndex == b.frameIndex && a.verticalAlign == b.verticalAlign &&
         a.horizontalAlign == b.horizontalAlign && a.scale == b.scale && a.file == b.file &&
         Same(a.orientation, b.orientation);
}

int LineCount(const std::string& text) {
  int lines = 1;
  for (char c : text) lines += c == '\n';
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<tSceneObject> objects;
  mptscene::tSceneError error;
  const bool read = mptscene::ParseScene(text, &objects, &error);
  int last = 0;
  for (const tSceneObject& o : objects) {
    if (o.line <= last || o.line > LineCount(text)) std::abort();
    last = o.line;
  }
  if (!read) {
    if (error.line <= last || error.line > LineCount(text) || error.message.empty()) std::abort();
    return 0;
  }
  for (const tSceneObject& o : objects) {
    std::vector<tSceneObject> again;
    if (!mptscene::ParseScene(mptscene::FormatSceneObject(o), &again, &error) || again.size() != 1 ||
        !Same(again[0], o))
      std::abort();
  }
  return 0;
}
