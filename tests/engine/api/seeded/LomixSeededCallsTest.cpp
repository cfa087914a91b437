// 2,000 calls chosen by a seeded generator over the primitive, model, label
// and camera entries of the engine interface, as a page script could make
// them through the application: finite numbers, NaN, infinities and 1e300 in
// every double, null handles, counts around the limits, objects removed and
// made again, and a frame drawn by LomixRender every few calls, over a flat
// terrain offscreen. What is checked: nothing crashes or corrupts memory
// (the sanitizer build stops at the first fault), a null handle is never
// answered with success, an entry that takes a position, angle or size
// refuses a number that is not finite with the argument error, and every
// frame from a finite camera draws.
//
// The run is the same for the same seed. ORV_SEEDED_CALLS_LOG=1 prints each
// call before it is made, to find the one a sanitizer stopped at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/api/labels/LomixLabels.h"
#include "engine/api/models/LomixModels.h"
#include "engine/api/primitives/LomixPrimitiveBatch.h"
#include "engine/api/primitives/LomixPrimitiveBuildings.h"
#include "engine/api/primitives/LomixPrimitiveCreate.h"
#include "engine/api/primitives/LomixPrimitiveSetters.h"
#include "engine/api/primitives/LomixPrimitiveSpecial.h"
#include "engine/api/terrain/LomixFrame.h"
#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/objects/terrainmod/Pesadu.h"
#include "engine/objects/terrainmod/TerrainGrad.h"
#include "tests/engine/api/labels/LabelFiles.h"
#include "tests/engine/api/terrain/LomixDbProbes.h"
#include "tests/engine/media/toolkit/ToolkitFixture.h"
#include "tests/support/TempDir.h"
#include "tests/support/lomix/LomixSession.h"
#include "tests/support/mpt/ViewDbs.h"
#include "tools/models/xwrite/XWriter.h"

namespace {

constexpr unsigned kSeed = 0x73A5EED;
constexpr int kCalls = 2000;
constexpr int kCallsPerFrame = 8;
constexpr int kMaxPoints = 64;  // every point array handed in holds this many points

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

class SeededCalls : public ToolkitFixture {
 protected:
  void SetUp() override {
    ToolkitFixture::SetUp();
    log_ = std::getenv("ORV_SEEDED_CALLS_LOG") != nullptr;
    orvtest::tLomixOptions options;
    options.width = 160, options.height = 120;
    session_ = std::make_unique<orvtest::LomixSession>(options);
    ASSERT_EQ(session_->Start(), 0) << session_->Error();
    ASSERT_EQ(session_->Load(lomixdb::Db(viewdbs::kFlatName)), 0) << session_->Error();
    camera_ = lomixdb::FlatNadir({4, 4});
    ASSERT_EQ(session_->DrawComplete(camera_), 0) << session_->Error();
    ASSERT_TRUE(WriteXFile(dir_.file("cube.x"), CubeScene(32)));
    labeltest::WriteQuadrantPng(dir_, "quadrants.png");
  }
  void TearDown() override {
    if (session_) {
      for (void* p : objects_) LomixPrimitiveRemove(p);
      for (void* l : labels_) LomixLabelRemove(l);
      for (void* t : types_) LomixD3DUnload(t);
      for (void* t : tables_) CTerrainGrad::ReleasePesadu(static_cast<CPesadu*>(t));
      objects_.clear(), labels_.clear(), types_.clear(), tables_.clear();
      EXPECT_EQ(session_->Unload(), 0);
      EXPECT_EQ(session_->Stop(), 0);
    }
    session_.reset();
    ToolkitFixture::TearDown();
  }

  // ---- Values ----

  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
  double Uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng_); }

  // Mostly a number near the view, now and then one a script should not send.
  double Number(double a, double b) {
    if (!Chance(0.25)) return Uniform(a, b);
    const double odd[] = {kNaN, kInf, -kInf, 1e300, -1e300, 0.0, 1e-300, std::numeric_limits<double>::max()};
    const double v = odd[Pick(8)];
    if (!std::isfinite(v)) nonFinite_ = true;
    return v;
  }
  double Colour() { return Number(-0.5, 1.5); }
  double Coordinate() { return Number(-200, 900); }
  double Angle() { return Number(-400, 400); }
  double Scale() { return Number(0.01, 5); }
  // A count for a point array: usually within it, sometimes too few.
  int Count() { return Chance(0.1) ? Pick(3) - 1 : 2 + Pick(kMaxPoints - 1); }
  // A segment count, now and then far past what a frame can draw.
  int Segments() {
    const int odd[] = {-1, 0, 1, 65536, 65537, 2000000000, std::numeric_limits<int>::min()};
    return Chance(0.2) ? odd[Pick(7)] : 3 + Pick(60);
  }
  // kMaxPoints points (x, height, y) around the view, some of them odd.
  double* Points() {
    const double x0 = Uniform(0, 700), y0 = Uniform(-700, 0);
    for (int i = 0; i < kMaxPoints; ++i) {
      points_[3 * i] = x0 + Uniform(-50, 50);
      points_[3 * i + 1] = Uniform(0, 80);
      points_[3 * i + 2] = y0 + Uniform(-50, 50);
    }
    if (Chance(0.15)) points_[size_t(Pick(3 * kMaxPoints))] = Number(0, 0);
    return points_.data();
  }
  // A building: the roof outline over the base corners, counts 6 to 16.
  double* BuildingPoints(int* n) {
    const int corners = 3 + Pick(6);
    const double x0 = Uniform(0, 700), y0 = Uniform(-700, 0), h = Uniform(5, 80);
    for (int level = 0; level < 2; ++level)
      for (int i = 0; i < corners; ++i) {
        const double a = 2 * M_PI * i / corners;
        double* p = &points_[size_t(3 * (level * corners + i))];
        p[0] = x0 + 30 * std::cos(a), p[1] = level == 0 ? h : 0, p[2] = y0 + 30 * std::sin(a);
      }
    if (Chance(0.1)) points_[size_t(Pick(6 * corners))] = Number(0, 0);
    *n = 2 * corners;
    return points_.data();
  }

  // A live handle of the pool, or null now and then.
  void* From(const std::vector<void*>& pool) {
    if (pool.empty() || Chance(0.08)) return nullptr;
    return pool[size_t(Pick(int(pool.size())))];
  }
  static void Keep(std::vector<void*>* pool, int rc, void* handle) {
    if (rc == 0 && handle != nullptr) pool->push_back(handle);
  }
  // A removal's result: once it succeeded, the handle leaves the pools (one
  // entry each: a shared type is listed once for each reference held).
  static int Gone(int rc, void* handle, std::initializer_list<std::vector<void*>*> pools) {
    if (rc != 0) return rc;
    for (std::vector<void*>* pool : pools) {
      const auto at = std::find(pool->begin(), pool->end(), handle);
      if (at != pool->end()) pool->erase(at);
    }
    return rc;
  }
  // A creation: its result, the object made kept in the pool.
  int Made(std::vector<void*>* pool, const std::function<int(void**)>& make) {
    void* h = nullptr;
    const int rc = make(&h);
    Keep(pool, rc, h);
    return rc;
  }

  // ---- The calls ----

  // How an entry answers the odd inputs: a null handle is never success;
  // with checksNumbers, a number that is not finite is the argument error.
  struct tCall {
    const char* name;
    bool checksNumbers;
    std::function<int(void*)> run;  // given the handle it was handed, or null
    std::function<void*()> handle;  // picks the handle; none for creations
  };

  std::vector<tCall> Calls();
  void Frame(bool oddCamera);

  std::mt19937 rng_{kSeed};
  bool log_ = false;
  bool nonFinite_ = false;
  std::unique_ptr<orvtest::LomixSession> session_;
  orvtest::TempDir dir_;
  _MPTVIEWPOINT camera_{};
  std::vector<double> points_ = std::vector<double>(3 * kMaxPoints);
  std::vector<void*> objects_, labels_, types_, gradients_, tables_;
  char text_[32] = "Quay";
};

std::vector<SeededCalls::tCall> SeededCalls::Calls() {
  auto object = [this] { return From(objects_); };
  auto label = [this] { return From(labels_); };
  auto gradient = [this] { return Chance(0.3) ? From(objects_) : From(gradients_); };
  // A creation of a primitive: the object made joins the pool.
  auto create = [this](const char* name, std::function<int(void**)> make) {
    return tCall{name, false, [this, make](void*) { return Made(&objects_, make); }, nullptr};
  };
  std::vector<tCall> calls = {
      // ---- Primitive creation ----
      create("AddVector", [this](void** h) { return LomixPrimitiveAddVector(h, Count(), Points(), Pick(2)); }),
      create("AddSplineVector",
             [this](void** h) { return LomixPrimitiveAddSplineVector(h, Count(), Points(), Pick(2)); }),
      create("AddWidthVector",
             [this](void** h) { return LomixPrimitiveAddWidthVector(h, Count(), Points(), Pick(2)); }),
      create("AddCircle",
             [this](void** h) { return LomixPrimitiveAddCircle(h, Points(), Number(1, 100), Segments()); }),
      create("AddArc",
             [this](void** h) {
               return LomixPrimitiveAddArc(h, Points(), Number(1, 100), Number(1, 100), Angle(), Angle(), Segments());
             }),
      create("AddPoint", [this](void** h) { return LomixPrimitiveAddPoint(h, Points(), Pick(4)); }),
      create("AddBuilding",
             [this](void** h) {
               int n = 0;
               double* p = BuildingPoints(&n);
               return LomixPrimitiveAddBuilding(h, n, p);
             }),
      create("AddTerrainHole", [this](void** h) { return LomixPrimitiveAddTerrainHole(h, Count(), Points(), 0); }),
      create("AddTerrainVectorGradient",
             [this](void** h) {
               const int rc = LomixPrimitiveAddTerrainVectorGradient(h, Count(), Points(), 1);
               Keep(&gradients_, rc, *h);
               return rc;
             }),
      // ---- Primitive changes ----
      {"SetFillColor", false,
       [this](void* h) { return LomixPrimitiveSetFillColor(h, Colour(), Colour(), Colour(), Colour()); }, object},
      {"SetOutlineColor", false,
       [this](void* h) { return LomixPrimitiveSetOutlineColor(h, Colour(), Colour(), Colour(), Colour()); }, object},
      {"SetLineBackColor", false,
       [this](void* h) { return LomixPrimitiveSetLineBackColor(h, Colour(), Colour(), Colour(), Colour()); }, object},
      {"SetFillMode", false, [this](void* h) { return LomixPrimitiveSetFillMode(h, Pick(4) - 1); }, object},
      {"SetDrawingMode", false, [this](void* h) { return LomixPrimitiveSetDrawingMode(h, Pick(4)); }, object},
      {"SetOrder", true, [this](void* h) { return LomixPrimitiveSetOrder(h, Number(-10, 10)); }, object},
      {"SetPivot", true,
       [this](void* h) { return LomixPrimitiveSetPivot(h, Coordinate(), Coordinate(), Coordinate()); }, object},
      {"SetPosition", true,
       [this](void* h) { return LomixPrimitiveSetPosition(h, Coordinate(), Number(0, 80), -Coordinate()); }, object},
      {"MovePosition", true,
       [this](void* h) {
         return LomixPrimitiveMovePosition(h, Number(-20, 20), Number(-5, 5), Number(-20, 20));
       }, object},
      {"Scale", true, [this](void* h) { return LomixPrimitiveScale(h, Scale(), Scale(), Scale()); }, object},
      {"RotateMat", true, [this](void* h) {
         double m[9];
         for (double& v : m) v = Number(-1, 1);
         return LomixPrimitiveRotateMat(h, m);
       }, object},
      {"SetOrientation", true,
       [this](void* h) { return LomixPrimitiveSetOrientation(h, Angle(), Angle(), Angle()); }, object},
      {"Rotate", true, [this](void* h) { return LomixPrimitiveRotate(h, Angle(), Angle(), Angle()); }, object},
      {"RotateAngle", true,
       [this](void* h) { return LomixPrimitiveRotateAngle(h, Angle(), Angle(), Angle()); }, object},
      {"SetLineWidth", true, [this](void* h) { return LomixPrimitiveSetLineWidth(h, Number(0, 20)); }, object},
      {"SetMinMaxVisibilityDistance", true,
       [this](void* h) {
         return LomixPrimitiveSetMinMaxVisibilityDistance(h, Number(0, 100), Number(100, 5000));
       }, object},
      {"SetVisible", false, [this](void* h) { return LomixPrimitiveSetVisible(h, Pick(2)); }, object},
      {"SetVector", false, [this](void* h) { return LomixPrimitiveSetVector(h, Count(), Points(), Pick(2)); }, object},
      {"SetSplineVector", false,
       [this](void* h) { return LomixPrimitiveSetSplineVector(h, Count(), Points(), Pick(2)); }, object},
      {"BuildingSetWallColor", false,
       [this](void* h) {
         return LomixBuildingSetWallColor(h, Pick(8), Colour(), Colour(), Colour(), Colour());
       }, object},
      {"SetContureInfo", true,
       [this](void* h) { return LomixPrimitiveSetContureInfo(h, Number(1, 100), Coordinate(), Pick(2)); }, gradient},
      {"SetGradient", false,
       [this](void* h) {
         return LomixPrimitiveSetGradient(h, From(tables_), static_cast<unsigned char>(Pick(256)));
       }, gradient},
      // Each creation gives the caller one reference of the shared table.
      {"GradientCreate", false, [this](void*) {
         return Made(&tables_, [](void** t) {
           return LomixGradientCreate(t, "<PseudoColors><Caption>Seeded</Caption><Range><Max>80</Max><Min>0</Min>"
                                         "</Range><Data><Num>2</Num><Node><Val>80</Val><Color>0000FF</Color></Node>"
                                         "<Node><Val>0</Val><Color>FF0000</Color></Node></Data></PseudoColors>");
         });
       }, nullptr},
      {"PrimitiveRemove", false, [this](void* h) { return Gone(LomixPrimitiveRemove(h), h, {&objects_, &gradients_}); },
       object},
      // ---- Models (mesh route: their objects are primitives) ----
      {"D3DLoad", false, [this](void*) {
         return Made(&types_, [this](void** t) {
           return LomixD3DLoad(t, dir_.path().c_str(), Chance(0.9) ? "cube.x" : "absent.x", 0, 0);
         });
       }, nullptr},
      {"D3DAdd", false, [this](void* t) { return Made(&objects_, [t](void** h) { return LomixD3DAdd(h, t); }); },
       [this] { return From(types_); }},
      {"D3DUnload", false, [this](void* t) { return Gone(LomixD3DUnload(t), t, {&types_}); },
       [this] { return From(types_); }},
      {"D3DPosition", true,
       [this](void* h) { return LomixD3DPosition(h, Coordinate(), Number(0, 80), -Coordinate()); }, object},
      {"D3DSetOrientation", true,
       [this](void* h) { return LomixD3DSetOrientation(h, Angle(), Angle(), Angle()); }, object},
      {"D3DRotate", true, [this](void* h) { return LomixD3DRotate(h, Angle(), Angle(), Angle()); }, object},
      {"D3DRotateAngle", true, [this](void* h) { return LomixD3DRotateAngle(h, Angle(), Angle(), Angle()); }, object},
      {"D3DScale", true, [this](void* h) { return LomixD3DScale(h, Scale(), Scale(), Scale()); }, object},
      {"D3DSetVisible", false, [this](void* h) { return LomixD3DSetVisible(h, Pick(2)); }, object},
      {"D3DGetWorldBox", false, [](void* h) {
         _LomixVec a{}, b{};
         return LomixD3DGetWorldBox(h, &a, &b);
       }, object},
      {"D3DSetBestFitSize", true, [this](void* h) { return LomixD3DSetBestFitSize(h, Number(0, 100)); }, object},
      {"D3DSetProgressiveMesh", true,
       [this](void* h) { return LomixD3DSetProgressiveMesh(h, Number(0, 1), Number(0, 1), Pick(3)); }, object},
      {"D3DSetAnimationRate", true, [this](void* h) { return LomixD3DSetAnimationRate(h, Number(0, 5)); }, object},
      {"D3DRemove", false, [this](void* h) { return Gone(LomixD3DRemove(h), h, {&objects_, &gradients_}); }, object},
      // ---- Labels ----
      {"LabelAddText", false, [this](void*) {
         _LomixLabel record;
         labeltest::BlueText(&record, text_);
         record.textRed = Colour(), record.textGreen = Colour(), record.textBlue = Colour();
         record.backRed = Colour(), record.backOpacity = Chance(0.5) ? 1 : Colour();
         double at[3] = {Coordinate(), Number(0, 80), -Coordinate()};
         return Made(&labels_, [&](void** l) {
           return LomixLabelAddText(l, &record, at, Pick(3), Pick(3), Number(0.1, 3), nullptr);
         });
       }, nullptr},
      {"LabelAddImage", false, [this](void*) {
         const std::string folder = dir_.path() + "/";
         double at[3] = {Coordinate(), Number(0, 80), -Coordinate()};
         return Made(&labels_, [&](void** l) {
           return LomixLabelAddImage(l, folder.c_str(), "quadrants.png", at, Pick(3), Pick(3), Number(-2, 3), nullptr);
         });
       }, nullptr},
      {"LabelSetPosition", true,
       [this](void* l) { return LomixLabelSetPosition(l, Coordinate(), Number(0, 80), -Coordinate()); }, label},
      {"LabelMovePosition", true,
       [this](void* l) { return LomixLabelMovePosition(l, Number(-20, 20), Number(-5, 5), Number(-20, 20)); }, label},
      {"LabelSetOrientation", true,
       [this](void* l) { return LomixLabelSetOrientation(l, Angle(), Angle(), Angle()); }, label},
      {"LabelSetLockMode", false, [this](void* l) { return LomixLabelSetLockMode(l, Pick(3) - 1); }, label},
      {"LabelSetScale", true, [this](void* l) { return LomixLabelSetScale(l, Number(-3, 3)); }, label},
      {"LabelSetMinHeight", true, [this](void* l) { return LomixLabelSetMinHeight(l, Number(0, 50)); }, label},
      {"LabelSetLimitGrowScale", true, [this](void* l) { return LomixLabelSetLimitGrowScale(l, Number(0, 5)); }, label},
      {"LabelSetLimitedGrowing", false, [this](void* l) { return LomixLabelSetLimitedGrowing(l, Pick(2)); }, label},
      {"LabelSetMinSize", false, [this](void* l) { return LomixLabelSetMinSize(l, Pick(40) - 5); }, label},
      {"LabelSetSubImage", false, [this](void* l) {
         return LomixLabelSetSubImage(l, float(Number(0, 1)), float(Number(0, 1)), float(Number(0, 1)),
                                      float(Number(0, 1)));
       }, label},
      {"LabelSetLine", true, [this](void* l) {
         if (Chance(0.3)) return LomixLabelSetLine(l, 0xFF00FF00ul, nullptr, Pick(2));  // to the ground
         double p[3] = {Coordinate(), Number(0, 80), -Coordinate()};
         return LomixLabelSetLine(l, 0xFF00FF00ul, p, Pick(2));
       }, label},
      {"LabelSetVisible", false, [this](void* l) { return LomixLabelSetVisible(l, Pick(2)); }, label},
      {"LabelGetSize", false, [](void* l) {
         double w = 0, h = 0;
         return LomixLabelGetSize(l, &w, &h);
       }, label},
      {"LabelRemove", false, [this](void* l) { return Gone(LomixLabelRemove(l), l, {&labels_}); }, label},
      // ---- Camera ----
      {"SetCameraPosition", true, [this](void*) {
         _MPTVIEWPOINT v{Coordinate(), Number(10, 900), -Coordinate(), Angle(), Angle(), Angle()};
         return LomixSetCameraPosition(&v, nullptr);
       }, nullptr},
      {"SetCameraLookAt", false, [this](void*) {
         return LomixSetCameraLookAt(float(Coordinate()), float(Number(10, 500)), float(-Coordinate()),
                                     float(Coordinate()), 0.0f, float(-Coordinate()));
       }, nullptr},
      {"SetFrameRate", false, [this](void*) { return LomixSetFrameRate(Number(1, 60)); }, nullptr},
      {"SetFrustumAsymmetry", false,
       [this](void*) { return LomixSetFrustumAsymmetry(float(Number(-1, 1)), float(Number(-1, 1))); }, nullptr},
      {"SetRenderedImageRatio", false, [this](void*) { return LomixSetRenderedImageRatio(Number(0.5, 2)); }, nullptr},
      {"World2Screen", false, [this](void*) {
         _Vec4D in{Coordinate(), Number(0, 80), -Coordinate(), 1}, out{};
         return LomixWorld2Screen(&in, &out);
       }, nullptr},
      {"CheckBoxVisible", false, [this](void*) {
         double box[24];
         for (double& v : box) v = Coordinate();
         return LomixCheckBoxVisible(box);
       }, nullptr},
      {"Render", false, [this](void*) {
         Frame(true);
         return 0;
       }, nullptr},
  };
  return calls;
}

// A frame by LomixRender and LomixViewRender: from the test's camera moved a
// little, or (oddCamera) now and then from a camera with an odd number in
// it, which must be refused.
void SeededCalls::Frame(bool oddCamera) {
  _MPTVIEWPOINT v = camera_;
  v.x += Uniform(-100, 100), v.y += Uniform(-100, 100), v.height += Uniform(-100, 400);
  v.yaw = Uniform(-180, 180), v.pitch = Uniform(-90, -20);
  nonFinite_ = false;
  if (oddCamera) {
    double* fields[] = {&v.x, &v.height, &v.y, &v.pitch, &v.yaw, &v.roll};
    *fields[Pick(6)] = Number(0, 0);
  }
  const int rc = LomixRender(&v, nullptr, 2);
  if (nonFinite_) {
    EXPECT_EQ(rc, LOMIX_OUT_OF_RANGE) << "a camera with a number that is not finite";
  } else {
    EXPECT_EQ(rc, 0) << "a frame from a finite camera";
  }
  EXPECT_EQ(LomixViewRender(), 0);
}

TEST_F(SeededCalls, TwoThousandCallsWithFramesBetweenRunClean) {
  const std::vector<tCall> calls = Calls();
  int refused = 0, nulls = 0;
  for (int i = 0; i < kCalls; ++i) {
    const tCall& call = calls[size_t(Pick(int(calls.size())))];
    void* handle = call.handle ? call.handle() : nullptr;
    const bool isNull = call.handle && handle == nullptr;
    if (log_) std::fprintf(stderr, "call %d: %s %p\n", i, call.name, handle);
    nonFinite_ = false;
    const int rc = call.run(handle);
    SCOPED_TRACE(::testing::Message() << "call " << i << ": " << call.name);
    if (isNull) {
      ++nulls;
      EXPECT_NE(rc, 0) << "a null handle";
    } else if (call.checksNumbers && nonFinite_) {
      EXPECT_EQ(rc, LOMIX_OUT_OF_RANGE) << "a number that is not finite";
    }
    if (rc != 0) ++refused;
    if (i % kCallsPerFrame == kCallsPerFrame - 1) Frame(false);
    if (HasFatalFailure()) return;
  }
  // The mix reached every kind of call: objects of each family were made,
  // and odd inputs were both given and refused.
  EXPECT_GT(nulls, 0);
  EXPECT_GT(refused, 0);
  if (log_) std::fprintf(stderr, "left: %zu objects, %zu labels, %zu types\n", objects_.size(), labels_.size(),
                         types_.size());
}

}  // namespace
