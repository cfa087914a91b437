// Placing a scene through a recording table of interface calls: which calls
// each kind of object makes with which values, and how a failing call stops
// the placement with its line, its call and its code's text.
#include "tools/mpt/scene/ScenePlacement.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

using mptscene::tPlacedObject;
using mptscene::tSceneCalls;
using mptscene::tSceneError;
using mptscene::tSceneObject;

std::string Num(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%g", v);
  return b;
}

std::string Points(int n, const double* p) {
  std::string s;
  for (int i = 0; i < n * 3; ++i) s += (i ? "," : "") + Num(p[i]);
  return s;
}

// A table whose calls write what they were given into a log and answer with
// the code set for their name (0 by default). Made objects are numbered
// handles; the log names them "#1", "#2", ...
class CRecorder {
 public:
  CRecorder() {
    auto handle = [this](void** out) {
      *out = reinterpret_cast<void*>(++m_Next);
      return Name(*out);
    };
    c.addVector = [=, this](void** h, int n, double* p, int closed) {
      return Log("AddVector", handle(h) + " n=" + std::to_string(n) + " closed=" + std::to_string(closed) +
                                  " " + Points(n, p));
    };
    c.addCircle = [=, this](void** h, double* centre, double radius, int segments) {
      return Log("AddCircle", handle(h) + " " + Points(1, centre) + " r=" + Num(radius) +
                                  " segments=" + std::to_string(segments));
    };
    c.addPoint = [=, this](void** h, double* at, int style) {
      return Log("AddPoint", handle(h) + " " + Points(1, at) + " style=" + std::to_string(style));
    };
    c.addBuilding = [=, this](void** h, int n, double* p) {
      return Log("AddBuilding", handle(h) + " n=" + std::to_string(n) + " " + Points(n, p));
    };
    c.addTerrainHole = [=, this](void** h, int n, double* p) {
      return Log("AddTerrainHole", handle(h) + " n=" + std::to_string(n) + " " + Points(n, p));
    };
    auto colour = [this](const char* name) {
      return [=, this](void* h, double r, double g, double b, double a) {
        return Log(name, Name(h) + " " + Num(r) + "," + Num(g) + "," + Num(b) + "," + Num(a));
      };
    };
    c.setFillColor = colour("SetFillColor");
    c.setOutlineColor = colour("SetOutlineColor");
    c.setLineWidth = [this](void* h, double w) { return Log("SetLineWidth", Name(h) + " " + Num(w)); };
    c.setLinePattern = [this](void* h, uint32_t p) {
      return Log("SetLinePattern", Name(h) + " " + std::to_string(p));
    };
    c.setDrawingMode = [this](void* h, int m) {
      return Log("SetDrawingMode", Name(h) + " " + std::to_string(m));
    };
    c.removePrimitive = [this](void* h) { return Log("PrimitiveRemove", Name(h)); };
    c.labelAddText = [=, this](void** h, _LomixLabel* r, double* at, int va, int ha, double scale,
                               const std::string& frame, int index) {
      std::string text = r->text ? r->text : "(null)";
      return Log("LabelAddText", handle(h) + " text=" + text + " fg=" + Num(r->textRed) + "," +
                                     Num(r->textGreen) + "," + Num(r->textBlue) + " bg=" + Num(r->backRed) + "," +
                                     Num(r->backGreen) + "," + Num(r->backBlue) + "," + Num(r->backOpacity) +
                                     " at=" + Points(1, at) + " align=" + std::to_string(va) + "," +
                                     std::to_string(ha) + " scale=" + Num(scale) + " frame=" + frame + ":" +
                                     std::to_string(index));
    };
    c.labelRemove = [this](void* h) { return Log("LabelRemove", Name(h)); };
    c.modelLoad = [=, this](void** type, const std::string& folder, const std::string& file) {
      return Log("D3DLoad", handle(type) + " " + folder + " " + file);
    };
    c.modelAdd = [=, this](void** h, void* type) { return Log("D3DAdd", handle(h) + " " + Name(type)); };
    c.modelPosition = [this](void* h, double x, double y, double z) {
      return Log("D3DPosition", Name(h) + " " + Num(x) + "," + Num(y) + "," + Num(z));
    };
    c.modelScale = [this](void* h, double x, double y, double z) {
      return Log("D3DScale", Name(h) + " " + Num(x) + "," + Num(y) + "," + Num(z));
    };
    c.modelOrientation = [this](void* h, double x, double y, double z) {
      return Log("D3DSetOrientation", Name(h) + " " + Num(x) + "," + Num(y) + "," + Num(z));
    };
    c.modelRemove = [this](void* h) { return Log("D3DRemove", Name(h)); };
    c.modelUnload = [this](void* t) { return Log("D3DUnload", Name(t)); };
    c.errorText = [](int code) { return code == 20017 ? "A polygon requires at least three vertices" : "?"; };
  }

  static std::string Name(void* h) { return "#" + std::to_string(reinterpret_cast<uintptr_t>(h)); }

  int Log(const char* call, const std::string& args) {
    log.push_back(std::string(call) + " " + args);
    auto f = fail.find(call);
    return f == fail.end() ? 0 : f->second;
  }

  tSceneCalls c;
  std::vector<std::string> log;
  std::map<std::string, int> fail;  // call name -> the code it answers

 private:
  uintptr_t m_Next = 0;
};

std::vector<tSceneObject> Read(const std::string& text) {
  std::vector<tSceneObject> objects;
  tSceneError error;
  EXPECT_TRUE(mptscene::ParseScene(text, &objects, &error)) << error.line << ": " << error.message;
  return objects;
}

struct tPlacementCase {
  const char* line;
  std::vector<std::string> calls;  // the log, in order
};

TEST(ScenePlacement, EachKindMakesItsCallsWithTheSceneValues) {
  const tPlacementCase cases[] = {
      // Colours go on before the drawing mode, so the terrain under a draped
      // polygon is painted once, with its final colours.
      {"polygon fill=#ff0000 line=#0000ff80 drape=1 width=2 1,0,2 3,0,2 3,5,4",
       {"AddVector #1 n=3 closed=1 1,0,2,3,0,2,3,5,4", "SetFillColor #1 1,0,0,1",
        "SetOutlineColor #1 0,0,1,0.501961", "SetLineWidth #1 2", "SetDrawingMode #1 1"}},
      {"polyline line=#00ff00 pattern=0xff00ff00 width=3 0,100,0 1,100,1",
       {"AddVector #1 n=2 closed=0 0,100,0,1,100,1", "SetOutlineColor #1 0,1,0,1", "SetLineWidth #1 3",
        "SetLinePattern #1 4278255360"}},
      {"circle at=5,0,45 radius=2000 segments=64 fill=#00ff00 drape=2",
       {"AddCircle #1 5,0,45 r=2000 segments=64", "SetFillColor #1 0,1,0,1", "SetDrawingMode #1 2"}},
      {"point at=1,2,3 style=1 line=#ffff00", {"AddPoint #1 1,2,3 style=1", "SetOutlineColor #1 1,1,0,1"}},
      // The roof corners first, the height above their base corners, then
      // the base corners.
      {"building height=60 fill=#000000 10,5,20 11,0,20 11,0,21",
       {"AddBuilding #1 n=6 10,65,20,11,60,20,11,60,21,10,5,20,11,0,20,11,0,21", "SetFillColor #1 0,0,0,1"}},
      {"hole 1,0,1 2,0,1 2,0,2", {"AddTerrainHole #1 n=3 1,0,1,2,0,1,2,0,2"}},
      // Lines of a label's text are separated by CR LF; a relative frame is
      // found in the scene's folder, an absolute one where it is.
      {"label at=2,400,48 text=\"a\\nb\" colour=#ff0000 background=#0000ffff frame=f/frame.png frameindex=2 "
       "align=1,2 scale=0.5",
       {"LabelAddText #1 text=a\r\nb fg=1,0,0 bg=0,0,1,1 at=2,400,48 align=1,2 scale=0.5 frame=/scenes/f/frame.png:2"}},
      {"label at=0,0,0 text=x frame=/abs/frame.png",
       {"LabelAddText #1 text=x fg=1,1,1 bg=0,0,0,0 at=0,0,0 align=0,0 scale=1 frame=/abs/frame.png:0"}},
      {"label at=0,0,0 text=x", {"LabelAddText #1 text=x fg=1,1,1 bg=0,0,0,0 at=0,0,0 align=0,0 scale=1 frame=:0"}},
      // A model: loaded from the scene's folder, added, placed, scaled and
      // turned; scale 1 and no orientation make no calls.
      {"model file=models/house.x at=7,0,46 scale=50 orientation=0,45,-10",
       {"D3DLoad #1 /scenes/models house.x", "D3DAdd #2 #1", "D3DPosition #2 7,0,46", "D3DScale #2 50,50,50",
        "D3DSetOrientation #2 0,45,-10"}},
      {"model file=house.x at=7,0,46", {"D3DLoad #1 /scenes house.x", "D3DAdd #2 #1", "D3DPosition #2 7,0,46"}},
  };
  for (const tPlacementCase& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<tSceneObject> objects = Read(c.line);
    CRecorder r;
    std::vector<tPlacedObject> placed;
    std::string error;
    EXPECT_EQ(mptscene::PlaceScene(objects, "/scenes", r.c, &placed, &error), 0) << error;
    EXPECT_EQ(r.log, c.calls);
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].line, 1);
  }
}

// A failing call stops the placement: its line, its call and its code's text
// are reported, what was made stays listed (the failing object too, when it
// was made), and removing the scene removes it all, last first.
TEST(ScenePlacement, AFailingCallStopsWithItsLineCallAndText) {
  const std::string scene =
      "model file=house.x at=0,0,0\n"
      "label at=0,0,0 text=x\n"
      "# the bad one\n"
      "polygon fill=#ffffff 0,0,0 1,0,0\n"
      "point at=0,0,0\n";
  {
    CRecorder r;
    r.fail["AddVector"] = 20017;
    std::vector<tPlacedObject> placed;
    std::string error;
    EXPECT_EQ(mptscene::PlaceScene(Read(scene), "", r.c, &placed, &error), 20017);
    EXPECT_EQ(error, "4: polygon: LomixPrimitiveAddVector: A polygon requires at least three vertices (code 20017)");
    EXPECT_EQ(r.log.back(), "AddVector #4 n=2 closed=1 0,0,0,1,0,0") << "nothing after the failing call";
    // The failing call still gave a handle here, so the polygon is listed.
    ASSERT_EQ(placed.size(), 3u);
    r.log.clear();
    mptscene::RemoveScene(r.c, &placed);
    EXPECT_EQ(r.log, (std::vector<std::string>{"PrimitiveRemove #4", "LabelRemove #3", "D3DRemove #2",
                                               "D3DUnload #1"}));
    EXPECT_TRUE(placed.empty());
  }
  {
    // A setter that fails after the object exists: listed, so it is removed.
    CRecorder r;
    r.fail["SetFillColor"] = 20004;
    std::vector<tPlacedObject> placed;
    std::string error;
    EXPECT_EQ(mptscene::PlaceScene(Read("polygon fill=#ffffff 0,0,0 1,0,0 1,0,1"), "", r.c, &placed, &error),
              20004);
    EXPECT_EQ(error, "1: polygon: LomixPrimitiveSetFillColor: ? (code 20004)");
    ASSERT_EQ(placed.size(), 1u);
  }
  {
    // An entry this build lacks.
    CRecorder r;
    r.c.addTerrainHole = nullptr;
    std::vector<tPlacedObject> placed;
    std::string error;
    EXPECT_NE(mptscene::PlaceScene(Read("point at=0,0,0\nhole 0,0,0 1,0,0 1,0,1"), "", r.c, &placed, &error), 0);
    EXPECT_EQ(error, "2: hole: LomixPrimitiveAddTerrainHole: not available in this build");
    EXPECT_EQ(placed.size(), 1u);
  }
}

// One rule for frame images: a refused one (whatever the step that refuses
// it) stops the placement before the label is made, naming the file and the
// reason; a frame that is accepted is passed on as before.
TEST(ScenePlacement, ARefusedFrameImageStopsWithTheFileAndItsReason) {
  CRecorder r;
  std::vector<std::string> asked;
  r.c.imageRefusal = [&asked](const std::string& path) {
    asked.push_back(path);
    return path.find("huge") != std::string::npos ? std::string("a picture of 20000 x 20000 pixels") : std::string();
  };
  std::vector<tPlacedObject> placed;
  std::string error;
  const std::string scene = "label at=0,0,0 text=a frame=ok.png\nlabel at=0,0,0 text=b frame=huge.bmp\n";
  EXPECT_EQ(mptscene::PlaceScene(Read(scene), "/scenes", r.c, &placed, &error), mptscene::kSceneFrameRefused);
  EXPECT_EQ(error, "2: label: frame /scenes/huge.bmp: a picture of 20000 x 20000 pixels");
  EXPECT_EQ(asked, (std::vector<std::string>{"/scenes/ok.png", "/scenes/huge.bmp"}));
  ASSERT_EQ(r.log.size(), 1u) << "the refused label is not made";
  EXPECT_NE(r.log[0].find("frame=/scenes/ok.png:0"), std::string::npos) << r.log[0];
  EXPECT_EQ(placed.size(), 1u);

  // A frame accepted here whose label then fails names the frame as well.
  CRecorder later;
  later.fail["LabelAddText"] = 20003;
  placed.clear();
  EXPECT_EQ(mptscene::PlaceScene(Read("label at=0,0,0 text=a frame=ok.png"), "/scenes", later.c, &placed, &error),
            20003);
  EXPECT_EQ(error, "1: label: LomixLabelAddText: ? (code 20003) (frame /scenes/ok.png)");
}

}  // namespace
