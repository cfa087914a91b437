// The entries without a working counterpart on this platform: video entries
// answer the generic error and write none of their outputs, point-cloud
// entries report nothing (no default location), and a progress function
// handed to the engine is never called, not even while a database opens.
#include "engine/api/stubs/LomixStubs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "tests/engine/api/terrain/LomixDbProbes.h"
#include "tests/support/mpt/ViewDbs.h"

namespace {

// The value has an exact binary form and is not zero, so the equality test in Untouched is exact
// and an entry that merely clears its outputs is caught too.
constexpr double kCanary = -12345.5;
constexpr int kIntCanary = 0x5a5a5a5a;
// A writable array, since the entries take char*. Untouched compares only its address, so a change
// of the letters themselves has to be looked for separately.
char kTextCanary[] = "canary";

// Outputs preset to canaries; an entry that writes any of them is caught.
struct tOutputs {
  double d[7];
  // The histogram entry is handed this whole array, so a write to any of its 256 slots shows.
  int i[256];
  char* texts[4];
  _CPT_DATA_FORMAT format;

  tOutputs() {
    for (double& v : d) v = kCanary;
    for (int& v : i) v = kIntCanary;
    for (char*& t : texts) t = kTextCanary;
    format.format = kIntCanary;
  }
  // Answers true only if each preset value is still in place. The texts are compared as pointers:
  // an entry that redirects one is caught here, one that writes through it is not.
  bool Untouched() const {
    for (double v : d)
      if (v != kCanary) return false;
    for (int v : i)
      if (v != kIntCanary) return false;
    for (char* t : texts)
      if (t != kTextCanary) return false;
    return format.format == kIntCanary;
  }
};

// Brings entries of different signatures to one shape, so that a single loop can run them. The
// lambda passes the object on unchanged and takes any output addresses from the tOutputs it is
// given.
struct tEntry {
  const char* name;
  std::function<int(void* object, tOutputs& o)> call;
};

// Gives SetStatusCallback a non-null function; whether it gets called is not recorded.
int StatusCallback(void*, _VideoStatus) { return 0; }

const tEntry kVideoEntries[] = {
    {"GetCurrentPosition",
     [](void* v, tOutputs& o) {
       return LomixVideoGetCurrentPosition(v, &o.d[0], &o.d[1], &o.d[2], &o.d[3], &o.d[4], &o.d[5], &o.d[6]);
     }},
    {"GetOriginalPosition",
     [](void* v, tOutputs& o) {
       return LomixVideoGetOriginalPosition(v, &o.d[0], &o.d[1], &o.d[2], &o.d[3], &o.d[4], &o.d[5], &o.d[6]);
     }},
    {"ShowCameraLine", [](void* v, tOutputs&) { return LomixVideoShowCameraLine(v, 1); }},
    {"ShowCameraProjector", [](void* v, tOutputs&) { return LomixVideoShowCameraProjector(v, 1); }},
    {"CanSeek", [](void* v, tOutputs& o) { return LomixVideoCanSeek(v, &o.i[0]); }},
    {"GetVideoPosition", [](void* v, tOutputs& o) { return LomixVideoGetVideoPosition(v, &o.d[0]); }},
    {"GetLength", [](void* v, tOutputs& o) { return LomixVideoGetLength(v, &o.d[0]); }},
    {"SetVideoPosition", [](void* v, tOutputs&) { return LomixVideoSetVideoPosition(v, 1.5); }},
    {"SetRate", [](void* v, tOutputs&) { return LomixVideoSetRate(v, 2.0); }},
    {"Play", [](void* v, tOutputs&) { return LomixVideoPlay(v, 1); }},
    {"SetStatusCallback", [](void* v, tOutputs&) { return LomixVideoSetStatusCallback(v, StatusCallback); }},
    {"SetFOV", [](void* v, tOutputs&) { return LomixVideoSetFOV(v, 45.0); }},
    {"SetCameraLineColor", [](void* v, tOutputs&) { return LomixVideoSetCameraLineColor(v, 1, 0, 0, 1); }},
    {"SetCameraLineLength", [](void* v, tOutputs&) { return LomixVideoSetCameraLineLength(v, 100.0); }},
    {"SetCameraProjectorColor",
     [](void* v, tOutputs&) { return LomixVideoSetCameraProjectorColor(v, 0, 1, 0, 0.5); }},
    {"SetCameraProjectorLength", [](void* v, tOutputs&) { return LomixVideoSetCameraProjectorLength(v, 50.0); }},
    {"Opacity", [](void* v, tOutputs&) { return LomixVideoOpacity(v, 0.5); }},
    {"SetAudioVolume", [](void* v, tOutputs&) { return LomixVideoSetAudioVolume(v, 0.8); }},
    {"EnableSound", [](void* v, tOutputs&) { return LomixVideoEnableSound(v, 1); }},
    {"UseTelemetry", [](void* v, tOutputs&) { return LomixVideoUseTelemetry(v, 1); }},
    {"SetTelemetryFile", [](void* v, tOutputs& o) { return LomixVideoSetTelemetryFile(v, o.texts[0]); }},
};

// Each row runs twice, with a null and with a non-null object, and must answer 20008 both times:
// the object makes no difference to the result.
TEST(LomixStubsTest, VideoEntriesAnswerTheGenericErrorAndWriteNoOutput) {
  // A plain int supplies the non-null address, so the test relies on no entry using it as a real
  // video.
  int object = 0;
  for (void* video : {static_cast<void*>(nullptr), static_cast<void*>(&object)}) {
    for (const tEntry& e : kVideoEntries) {
      SCOPED_TRACE(std::string(e.name) + (video ? " on an object" : " on a null object"));
      // Made anew for each call, so that one entry's write is not blamed on the entries after it.
      tOutputs o;
      EXPECT_EQ(e.call(video, o), 20008);
      EXPECT_TRUE(o.Untouched());
    }
  }
  // The letters are shared by all the rows, and SetTelemetryFile receives their address, so one
  // look after the loops covers every call.
  EXPECT_EQ(std::strcmp(kTextCanary, "canary"), 0);
}

// These rows are held to a non-zero answer only, where the video rows must give 20008. A row moved
// from one table to the other is checked by a different rule.
const tEntry kPointCloudEntries[] = {
    {"GetDataFormat", [](void* c, tOutputs& o) { return LomixCPTGetDataFormat(c, &o.format); }},
    {"GetHistogram", [](void* c, tOutputs& o) { return LomixCPTGetHistogram(c, o.i); }},
    {"GetOriginalLocation",
     [](void* c, tOutputs& o) {
       return LomixCPTGetOriginalLocation(c, &o.i[0], &o.d[0], &o.d[1], &o.d[2], &o.texts[0], &o.texts[1],
                                          &o.texts[2], &o.texts[3]);
     }},
    {"SetAddObjectLimit",
     [](void* c, tOutputs&) { return LomixCPTSetAddObjectLimit(c, 1, 0, 0, 0, 1, 1, 1, 2, 2, 2, 0); }},
    {"SetATIBug", [](void*, tOutputs&) { return LomixCPTSetATIBug(1); }},
    {"SetHighQuality", [](void* c, tOutputs&) { return LomixCPTSetHighQuality(c, 1.0); }},
    {"SetMaxPointSize", [](void* c, tOutputs&) { return LomixCPTSetMaxPointSize(c, 4.0); }},
    {"SetModelPalette",
     [](void* c, tOutputs& o) {
       // The output arrays are lent as the palette's input, viewed as other types. They hold
       // canaries, so a write into the palette is caught as well.
       return LomixCPTSetModelPalette(c, _CPT_PALETTE_MODE{2}, reinterpret_cast<unsigned long*>(o.d),
                                      reinterpret_cast<unsigned char*>(o.i), 0.0, 1.0, 1);
     }},
    {"SetParam3", [](void* c, tOutputs&) { return LomixCPTSetParam3(c, 1.0); }},
    {"SetPointSize", [](void* c, tOutputs&) { return LomixCPTSetPointSize(c, 2.0); }},
    {"SetQualityDiffHighMedium", [](void* c, tOutputs&) { return LomixCPTSetQualityDiffHighMedium(c, 0.5); }},
    {"VideoSetExternalImage",
     [](void* c, tOutputs&) {
       VARIANT image = {};
       VARIANT extra = {};
       return LomixVideoSetExternalImage(c, image, extra, 0);
     }},
};

TEST(LomixStubsTest, PointCloudEntriesProvideNothingAndWriteNoOutput) {
  int object = 0;
  for (const tEntry& e : kPointCloudEntries) {
    SCOPED_TRACE(e.name);
    tOutputs o;
    // Non-zero: a caller asking for a result (the default location) takes
    // it as absent.
    EXPECT_NE(e.call(&object, o), 0);
    EXPECT_TRUE(o.Untouched());
  }
}

// RecordProgress reports through this global, so the test sets it back to 0 before it registers
// the function.
int g_progressCalls = 0;
int RecordProgress(char*, unsigned long, void*) {
  ++g_progressCalls;
  return 0;
}

TEST(LomixStubsTest, AProgressFunctionIsNeverCalledWhileADatabaseOpens) {
  g_progressCalls = 0;
  // Registered before the session exists, so that start-up, load, draw, unload and stop all run
  // with the function in place.
  EXPECT_EQ(LomixSetProgressCB(RecordProgress), 0);
  {
    // The inner block ends the session before the callbacks are called directly below.
    orvtest::tLomixOptions options;
    options.width = lomixdb::kWidth;
    options.height = lomixdb::kHeight;
    orvtest::LomixSession session(options);
    ASSERT_EQ(session.Start(), 0) << session.Error();
    ASSERT_EQ(session.Load(lomixdb::Db(viewdbs::kFlatName)), 0) << session.Error();
    ASSERT_EQ(session.DrawComplete(lomixdb::FlatNadir({3, 3})), 0) << session.Error();
    EXPECT_EQ(session.Unload(), 0);
    EXPECT_EQ(session.Stop(), 0);
  }
  // The callbacks the engine hands out during start-up and the open answer
  // 0 at every stage and report to no one.
  for (int stage : {0, 0x10000, 0x20000, 0x30000, 0x40000, 0x50000, 0x60000}) {
    EXPECT_EQ(MptDll_CB(stage, nullptr), 0);
    EXPECT_EQ(LomixD3D_CB(stage, nullptr), 0);
  }
  EXPECT_EQ(LomixCBThread(nullptr), 0);
  char* text = kTextCanary;
  // The length and the text pointer are preset, so the checks show that the entry answers 0 and
  // still writes neither.
  unsigned long length = 77;
  EXPECT_EQ(LomixGetProgressString(1, &text, &length, 0), 0);
  EXPECT_EQ(text, kTextCanary);
  EXPECT_EQ(length, 77u);
  // Checked last, so the count covers the direct callback calls as well as the session.
  EXPECT_EQ(g_progressCalls, 0);
}

}  // namespace
