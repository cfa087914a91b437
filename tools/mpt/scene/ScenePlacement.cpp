#include "tools/mpt/scene/ScenePlacement.h"

#include <string>
#include <utility>

#include "tools/mpt/cli/ToolMessages.h"

namespace mptscene {

namespace {

// Points as the interface takes them: x, height, y after each other.
std::vector<double> Flat(const std::vector<tScenePoint>& points) {
  std::vector<double> flat;
  flat.reserve(points.size() * 3);
  for (const tScenePoint& p : points) flat.insert(flat.end(), {p.x, p.height, p.y});
  return flat;
}

// A building's points: the roof corners height above the base corners,
// then the base corners.
std::vector<double> BuildingPoints(const tSceneObject& o) {
  std::vector<double> flat;
  flat.reserve(o.points.size() * 6);
  for (const tScenePoint& p : o.points) flat.insert(flat.end(), {p.x, p.height + o.height, p.y});
  for (const tScenePoint& p : o.points) flat.insert(flat.end(), {p.x, p.height, p.y});
  return flat;
}

// path as given when absolute (or when there is no folder), else inside folder.
std::string InFolder(const std::string& folder, const std::string& path) {
  if (path.empty() || path[0] == '/' || folder.empty()) return path;
  return folder + "/" + path;
}

// A label's text with its lines separated as the interface wants them.
std::string LabelText(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n')
      out += "\r\n";
    else
      out += c;
  }
  return out;
}

// One object's calls, in order; the first that fails stops them.
class CPlacer {
 public:
  CPlacer(const tSceneCalls& calls, const tSceneObject& o, tPlacedObject* placed)
      : m_Calls(calls), m_Object(o), m_Placed(placed) {}

  // 0, or the failing call's code with its name in m_Failed (an entry this
  // build lacks: kMissingCall, with m_Missing set).
  template <typename F, typename... A>
  int Call(const char* name, const F& f, A&&... args) {
    if (!f) {
      m_Failed = name;
      m_Missing = true;
      return kMissingCall;
    }
    int code = f(std::forward<A>(args)...);
    if (code != 0) m_Failed = name;
    return code;
  }

  int Place(const std::string& folder);

  static constexpr int kMissingCall = -1;
  const char* m_Failed = "";
  bool m_Missing = false;
  std::string m_ModelPath;  // a model's file, as the load was asked for it
  std::string m_Refusal;  // a refused frame image: what it is and why

 private:
  // The colours, width, pattern and drawing mode of a primitive just made.
  int Style(bool fill, bool pattern) {
    void* h = m_Placed->handle;
    const tSceneObject& o = m_Object;
    int code = 0;
    if (fill && o.fill && (code = Call("LomixPrimitiveSetFillColor", m_Calls.setFillColor, h, o.fill->red,
                                       o.fill->green, o.fill->blue, o.fill->opacity)))
      return code;
    if (o.outline && (code = Call("LomixPrimitiveSetOutlineColor", m_Calls.setOutlineColor, h, o.outline->red,
                                  o.outline->green, o.outline->blue, o.outline->opacity)))
      return code;
    if (o.width > 0 && (code = Call("LomixPrimitiveSetLineWidth", m_Calls.setLineWidth, h, o.width))) return code;
    if (pattern && o.pattern && (code = Call("LomixPrimitiveSetLinePattern", m_Calls.setLinePattern, h, *o.pattern)))
      return code;
    // Painted into the terrain last, so the terrain under it is drawn once
    // with its final colours.
    if (o.drape != 0 && (code = Call("LomixPrimitiveSetDrawingMode", m_Calls.setDrawingMode, h, o.drape)))
      return code;
    return 0;
  }

  const tSceneCalls& m_Calls;
  const tSceneObject& m_Object;
  tPlacedObject* m_Placed;
};

int CPlacer::Place(const std::string& folder) {
  const tSceneObject& o = m_Object;
  void** out = &m_Placed->handle;
  int code = 0;
  switch (o.kind) {
    case eSceneKind::kPolygon:
    case eSceneKind::kPolyline: {
      std::vector<double> points = Flat(o.points);
      const bool closed = o.kind == eSceneKind::kPolygon;
      if ((code = Call("LomixPrimitiveAddVector", m_Calls.addVector, out, static_cast<int>(o.points.size()),
                       points.data(), closed ? 1 : 0)))
        return code;
      return Style(closed, !closed);
    }
    case eSceneKind::kCircle: {
      double centre[3] = {o.at.x, o.at.height, o.at.y};
      if ((code = Call("LomixPrimitiveAddCircle", m_Calls.addCircle, out, centre, o.radius, o.segments)))
        return code;
      return Style(true, false);
    }
    case eSceneKind::kPoint: {
      double position[3] = {o.at.x, o.at.height, o.at.y};
      if ((code = Call("LomixPrimitiveAddPoint", m_Calls.addPoint, out, position, o.style))) return code;
      return Style(false, false);
    }
    case eSceneKind::kBuilding: {
      std::vector<double> points = BuildingPoints(o);
      if ((code = Call("LomixPrimitiveAddBuilding", m_Calls.addBuilding, out,
                       static_cast<int>(o.points.size() * 2), points.data())))
        return code;
      return Style(true, false);
    }
    case eSceneKind::kHole: {
      std::vector<double> points = Flat(o.points);
      return Call("LomixPrimitiveAddTerrainHole", m_Calls.addTerrainHole, out, static_cast<int>(o.points.size()),
                  points.data());
    }
    case eSceneKind::kLabel: {
      std::string text = LabelText(o.text);
      _LomixLabel record;
      record.text = text.data();
      record.textRed = o.textColour.red;
      record.textGreen = o.textColour.green;
      record.textBlue = o.textColour.blue;
      record.backRed = o.background.red;
      record.backGreen = o.background.green;
      record.backBlue = o.background.blue;
      record.backOpacity = o.background.opacity;
      double position[3] = {o.at.x, o.at.height, o.at.y};
      const std::string frame = o.frame.empty() ? std::string() : InFolder(folder, o.frame);
      if (!frame.empty() && m_Calls.imageRefusal) {
        const std::string why = m_Calls.imageRefusal(frame);
        if (!why.empty()) {
          m_Refusal = "frame " + frame + ": " + why;
          return kSceneFrameRefused;
        }
      }
      return Call("LomixLabelAddText", m_Calls.labelAddText, out, &record, position, o.verticalAlign,
                  o.horizontalAlign, o.scale, frame, o.frameIndex);
    }
    case eSceneKind::kModel: {
      const std::string path = InFolder(folder, o.file);
      m_ModelPath = path;
      const size_t slash = path.rfind('/');
      const std::string modelFolder = slash == std::string::npos ? "." : path.substr(0, slash);
      const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
      if ((code = Call("LomixD3DLoad", m_Calls.modelLoad, &m_Placed->type, modelFolder, file))) return code;
      if ((code = Call("LomixD3DAdd", m_Calls.modelAdd, out, m_Placed->type))) return code;
      void* h = m_Placed->handle;
      if ((code = Call("LomixD3DPosition", m_Calls.modelPosition, h, o.at.x, o.at.height, o.at.y))) return code;
      if (o.scale != 1 && (code = Call("LomixD3DScale", m_Calls.modelScale, h, o.scale, o.scale, o.scale)))
        return code;
      const tScenePoint& r = o.orientation;
      if ((r.x != 0 || r.height != 0 || r.y != 0) &&
          (code = Call("LomixD3DSetOrientation", m_Calls.modelOrientation, h, r.x, r.height, r.y)))
        return code;
      return 0;
    }
  }
  return 0;
}

// The engine's text on one line, without the blanks around it; "the call
// failed" where it has none.
std::string OneLine(std::string text) {
  for (char& c : text)
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "the call failed";
  text.erase(0, first);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace

int PlaceScene(const std::vector<tSceneObject>& objects, const std::string& folder, const tSceneCalls& calls,
               std::vector<tPlacedObject>* placed, std::string* error) {
  for (const tSceneObject& o : objects) {
    tPlacedObject p;
    p.kind = o.kind;
    p.line = o.line;
    CPlacer placer(calls, o, &p);
    int code = placer.Place(folder);
    if (p.handle != nullptr || p.type != nullptr) placed->push_back(p);
    if (code == 0) continue;
    if (!placer.m_Refusal.empty()) {
      *error = std::to_string(o.line) + ": " + SceneKindName(o.kind) + ": " + placer.m_Refusal;
      return code;
    }
    std::string what;
    const std::string fileProblem =
        placer.m_ModelPath.empty() ? std::string() : mpttool::FileProblem(placer.m_ModelPath);
    if (placer.m_Missing) {
      what = std::string(placer.m_Failed) + ": not available in this build";
    } else if (!fileProblem.empty()) {
      // The load failed on a file that is not there: its path and why,
      // rather than the reader's own trace.
      what = "cannot open " + placer.m_ModelPath + ": " + fileProblem + " (" + placer.m_Failed + ": code " +
             std::to_string(code) + ")";
    } else {
      what = std::string(placer.m_Failed) + ": " + OneLine(calls.errorText ? calls.errorText(code) : std::string()) +
             " (code " + std::to_string(code) + ")";
    }
    // A label that fails with a frame names the frame's file too.
    if (o.kind == eSceneKind::kLabel && !o.frame.empty()) what += " (frame " + InFolder(folder, o.frame) + ")";
    *error = std::to_string(o.line) + ": " + SceneKindName(o.kind) + ": " + what;
    return code;
  }
  return 0;
}

void RemoveScene(const tSceneCalls& calls, std::vector<tPlacedObject>* placed) {
  for (auto p = placed->rbegin(); p != placed->rend(); ++p) {
    switch (p->kind) {
      case eSceneKind::kLabel:
        if (p->handle && calls.labelRemove) calls.labelRemove(p->handle);
        break;
      case eSceneKind::kModel:
        if (p->handle && calls.modelRemove) calls.modelRemove(p->handle);
        if (p->type && calls.modelUnload) calls.modelUnload(p->type);
        break;
      default:
        if (p->handle && calls.removePrimitive) calls.removePrimitive(p->handle);
        break;
    }
  }
  placed->clear();
}

}  // namespace mptscene
