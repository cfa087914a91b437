// The texts of the engine interface's result codes, byte for byte, before the
// engine starts and after a start whose graphics manager failed: then there
// is no graphics manager, and none is asked.
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <utility>

#include "engine/api/mpt/MPTDatabase.h"
#include "engine/api/startup/LomixErrors.h"
#include "engine/api/startup/LomixStartup.h"
#include "engine/core/lomix/LomixGlobals.h"
#include "engine/render/gfx/GraphicsManager.h"
#include "tests/support/lomix/RecordingGraphicsManager.h"

namespace {

using orvtest::CRecordingGraphicsManager;

// The trailing spaces are part of the expected text: the comparison covers the whole string, so
// trimming them here would make every case that uses this constant fail.
constexpr const char* kUnknown = "UNKNOWN LOMIX ERROR           ";
// The video texts show this code in hexadecimal without a prefix, "Video Error Code is 1234"; in
// decimal it would read 4660. As 4660 it also lies outside 40000 to 50000, so it is not taken for
// an interface code.
constexpr int kDeviceCode = 0x1234;
// Expected back verbatim for 40001 and 40199, including the two spaces before 12.
constexpr const char* kDeviceDetail = "File: gfx.cpp Line:  12 ==> Could not SetRenderState";

// One row of the table: the code asked for and the exact text it must give. The name becomes the
// end of a test name, so it must be unique in the table and hold only characters that gtest
// accepts there.
struct tTextCase {
  const char* name;
  int code;
  const char* text;
};

// Every text the interface owns, and what the ranges around them give. The
// device code is 0x1234 and its detail kDeviceDetail in every case.
const tTextCase kTexts[] = {
    {"OutOfMemory", 20001, "LOMIX_OUT_OF_MEMORY           "},
    {"CouldNotLoadMesh", 20002, "LOMIX_COULD_NOT_LOAD_MESH     "},
    {"CouldNotLoadAnim", 20003, "LOMIX_COULD_NOT_LOAD_ANIM     "},
    {"InstanceIsNull", 20004, "LOMIX_INSTANCE_IS_NULL        "},
    {"ObjectIsNull", 20005, "LOMIX_OBJECT_IS_NULL          "},
    {"RefCountNotZero", 20006, "LOMIX_REF_COUNT_NOT_ZERO      "},
    {"WorldNotInitialized", 20007, "LOMIX_WORLD_NOT_INITIALIZED   "},
    {"GenericError", 20008, "LOMIX_GENERIC_ERROR           "},
    {"CouldNotLoadArgb", 20009, "LOMIX_COULD_NOT_LOAD_ARGB     "},
    {"CouldNotAddPrimitive", 20010, "LOMIX_COULD_NOT_ADD_PRIMITIVE "},
    {"MptNotLoaded", 20011, "LOMIX_MPT_NOT_LOADED          "},
    {"NotImplemented", 20012, "LOMIX_NOT_INPLEMENTED         "},
    {"OutOfRange", 20013, "LOMIX_OUT_OF_RANGE            "},
    {"GetCaps", 20014, "GetCaps Failed :\n\n You probably need to reinstall DirectX 9.0 \n"},
    {"NoMmx", 20015, "No MMX Processor found, Please run on a computer with MMX processor !!"},
    {"PolylineVertices", 20016, "A polyline requires at least two vertices"},
    {"PolygonVertices", 20017, "A polygon requires at least three vertices"},
    {"MpsLayers", 20018, "Error reading layers info from MPS file"},
    {"MpsName", 20019, "Error reading MPT file name from MPS file"},
    {"DisabledInSet", 20020, "Function is disabled while working with a Set."},
    {"NotOnTerrain", 20021,
     "Function is not supported for a primitive that is drawn on the terrain (not by using Direct3D)."},
    {"IndicesByThree", 20022, "Could not add primitive. The number of indices must be evenly divisible by 3."},
    {"BuildingVertices", 20023, "A building requires at least 6 vertices. The number of vertices must be even."},
    {"IndexOutOfRange", 20024, "Could not add primitive. The index points to a vertex which is out of range"},
    {"BuildingOnly", 20025, "Function is supported for building only"},
    {"ColorDepth", 20026, "Could not determine screen color depth"},
    {"CacheWhileLoaded", 20030, "Cache size cannot be changes while the MPT is loaded !!"},
    {"FramesFile", 20031, "Error loading frames file"},
    {"ExposureParams", 20032, "Error in exposure params"},
    {"DirectX3Model", 20033,
     "Error loading 3D Model.\nYou are using DirectX 3.0.\nThe 3D model has been created with a later version of "
     "DirectX."},
    {"DisplayFailure", 20035,
     "A general display failure has occurred.\nIt is recommended to update the version of your video card "
     "drivers.\nIf you are using Orvandel through Remote Desktop connection, direct access to the computer is "
     "required.\nIt is also possible that a virtualization environment prevents Orvandel from running."},
    {"CptNotLoaded", 20040, "Error CPT model is not loaded yet"},
    {"DisplayTerminate", 20043, "A general display error occurred that requires Orvandel to terminate."},
    {"BuildingTextures", 22001, "Warning: Could not display building textures"},
    {"BuildingTextureData", 22002, "Warning: Wrong building texture data"},
    {"BuildingFaces", 22003, "Warning: Some of the building faces are displayed\nas single color instead of textures"},
    {"BuildingTooManyVertices", 22005,
     "Warning: Some of the buildings include more than the supported number of vertices and will not be "
     "displayed."},
    {"RangeStartUnknown", 20000, kUnknown},
    {"UnknownInitMode", 20029, kUnknown},
    {"ModelStreamUnknown", 20039, kUnknown},
    {"WarningWithoutText", 22004, kUnknown},
    {"RangeEndUnknown", 30000, kUnknown},
    {"VideoGlobeOnly", 40201, "Video on terrain can be used only in globe display mode"},
    {"VideoMaximum", 40202, "Maximum of 32 videos on terrain reached"},
    {"VideoDirectX9", 40203, "Direct X version 9 required for video on terrain"},
    {"VideoAdd", 40204, "Could not add video object"},
    {"VideoCapture", 40205, "Could not initialize capture device. Video Error Code is 1234"},
    {"VideoAddAgain", 40206, "Could not add video object"},
    {"VideoRendering", 40207, "Video rendering failed. Video Error Code is 1234"},
    {"VideoTelemetry", 40208, "Video telemetry data acquiring. Video Error Code is 1234"},
    {"VideoRendering2", 40209, "Video rendering failed. Video Error Code is 1234"},
    {"VideoOpen", 40210, "Video file could not be opened"},
    {"VideoLoad", 40211, "Video file could not be loaded. Video Error Code is 1234"},
    {"VideoRendering3", 40212, "Video rendering failed. Video Error Code is 1234"},
    {"VideoRendering4", 40213, "Video rendering failed. Video Error Code is 1234"},
    {"VideoRendering5", 40214, "Video rendering failed. Video Error Code is 1234"},
    {"VideoRangeEmpty", 40216, ""},
    {"VideoRangeEndEmpty", 40299, ""},
    // Device errors without a graphics manager: the detail alone.
    {"DeviceDetailAlone", 40001, kDeviceDetail},
    {"DeviceRangeEnd", 40199, kDeviceDetail},
};

// The two states in which there is no graphics manager. Each row of kTexts runs in both, since the
// text must not depend on whether a start was attempted.
enum class tWhen { kBeforeStart, kAfterFailedStart };

// Runs one row of the table in one of the two states. Element 0 of the parameter tuple picks the
// state and is read by SetUp and TearDown; element 1 is the row and is read by the test body.
class LomixErrorText : public ::testing::TestWithParam<std::tuple<tWhen, tTextCase>> {
 protected:
  void SetUp() override {
    // The text buffer, the device error and the manager pointer are global, so a case must not
    // begin with what an earlier test left in them.
    ResetLomixGlobals();
    if (std::get<0>(GetParam()) == tWhen::kAfterFailedStart) {
      // The code given to the recording manager is the one that the start is expected to return
      // below, which makes the start fail at the graphics manager.
      CRecordingGraphicsManager::Install(20035);
      _LomixInit init;
      init.mode = 2;
      ASSERT_EQ(LomixInitialize(&init), 20035);
      // The precondition of the whole state: with a manager present, the device codes could bring
      // more than the detail.
      ASSERT_EQ(g_pGraphicsManager, nullptr);
    }
    // Set last, after the reset and the start attempt, so that neither can replace the code and
    // detail that the expected texts contain.
    SetLomixD3DError(kDeviceCode, kDeviceDetail);
  }
  // Undoes SetUp in reverse: the engine is shut down while the recording manager is still
  // installed, and the globals are cleared last.
  void TearDown() override {
    // A failed start still has to be paired with a shut-down, which must succeed. Without a start
    // there is nothing to shut down.
    if (std::get<0>(GetParam()) == tWhen::kAfterFailedStart) {
      EXPECT_EQ(LomixUnInit(), 0);
    }
    CRecordingGraphicsManager::Uninstall();
    ResetLomixGlobals();
  }
};

TEST_P(LomixErrorText, IsTheCodesTextByteForByte) {
  const tTextCase& c = std::get<1>(GetParam());
  // The std::string on the left makes this a comparison of contents; two plain char pointers would
  // be compared by address.
  EXPECT_EQ(std::string(LomixGetErrorString(c.code)), c.text);
  // This one is meant to compare addresses: the result is the shared buffer itself, not a copy. A
  // caller that needs a text beyond the next call has to copy it first.
  EXPECT_EQ(LomixGetErrorString(c.code), g_LomixError);
}

// Combines both states with every row, giving names such as BeforeStart_OutOfMemory and
// AfterFailedStart_OutOfMemory.
INSTANTIATE_TEST_SUITE_P(
    Codes, LomixErrorText, ::testing::Combine(::testing::Values(tWhen::kBeforeStart, tWhen::kAfterFailedStart),
                                              ::testing::ValuesIn(kTexts)),
    [](const ::testing::TestParamInfo<LomixErrorText::ParamType>& info) {
      // The conversion to std::string is needed before the +, because two char pointers cannot be
      // added.
      return std::string(std::get<0>(info.param) == tWhen::kBeforeStart ? "BeforeStart_" : "AfterFailedStart_") +
             std::get<1>(info.param).name;
    });

// For tests where the buffer's earlier content matters or that set up their own engine state. Each
// begins with cleared globals.
class LomixErrorBuffer : public ::testing::Test {
 protected:
  void SetUp() override { ResetLomixGlobals(); }
  void TearDown() override {
    // Done here rather than at the end of a test, so that it also happens when an ASSERT leaves
    // the test early.
    CRecordingGraphicsManager::Uninstall();
    ResetLomixGlobals();
  }
};

// Database codes before the start: there is no render object, and the empty
// text.
TEST_F(LomixErrorBuffer, DatabaseCodesWithoutARenderObjectAreEmpty) {
  for (int code : {-25, -1, -9999, 1, 5, 9999}) {
    // Puts a known text in the buffer first. An empty answer then proves that the call cleared it,
    // and not that it was empty already.
    LomixGetErrorString(20004);
    EXPECT_STREQ(LomixGetErrorString(code), "") << code;
  }
}

// Database and stream codes with a render object: the database's own text,
// whatever text the buffer held before.
TEST_F(LomixErrorBuffer, DatabaseCodesGiveTheDatabasesText) {
  // Supplies the render object without starting the engine; the test before this one gets empty
  // texts for -1 and 9999 because it lacks this step.
  ASSERT_EQ(MPTCreateInstance(), 0);
  const std::pair<int, const char*> kCodes[] = {
      {14, "READ FAILED"},
      {7, "YOU GOT TILE HEIGHT"},
      {-1, "CANT OPEN MPT FILE"},
      {-27, "Terrain database does not exist"},
      {-31, "The server has reached maximum number of concurrent users. Please try again later."},
      {-26, "Unknown Mpt Errors"},
      {9999, "Unknown Mpt Errors"},
  };
  for (const auto& [code, text] : kCodes) {
    // Refilled before each code, so a code that left the buffer alone would show the 20004 text
    // and fail.
    LomixGetErrorString(20004);
    EXPECT_STREQ(LomixGetErrorString(code), text) << code;
  }
  EXPECT_EQ(MPTDeleteInstance(), 0);
}

// 0, an unassigned code and 40215 leave the previous text; the empty text
// before any call.
TEST_F(LomixErrorBuffer, CodesWithoutTextKeepThePreviousText) {
  // Has to come before any other call in this test, as it relies on the buffer still being empty
  // from the reset in SetUp.
  EXPECT_STREQ(LomixGetErrorString(0), "");
  // Loaded once for all the checks below, which works because none of those codes may write to the
  // buffer. 40200 sits between 40199, which gives the device detail, and 40201, which has a text
  // of its own.
  LomixGetErrorString(20004);
  EXPECT_STREQ(LomixGetErrorString(0), "LOMIX_INSTANCE_IS_NULL        ");
  EXPECT_STREQ(LomixGetErrorString(40215), "LOMIX_INSTANCE_IS_NULL        ");
  EXPECT_STREQ(LomixGetErrorString(35000), "LOMIX_INSTANCE_IS_NULL        ");
  EXPECT_STREQ(LomixGetErrorString(40200), "LOMIX_INSTANCE_IS_NULL        ");
}

// A device code that is itself an interface code (40000 to 50000) counts as
// none: the detail alone, also with a graphics manager; another device code
// brings the manager's message (empty here) after the detail.
TEST_F(LomixErrorBuffer, DeviceTextsWithAGraphicsManager) {
  CRecordingGraphicsManager::Install();
  _LomixInit init;
  init.mode = 2;
  ASSERT_EQ(LomixInitialize(&init), 0);
  // 40046 falls within 40000 to 50000, so no manager message follows although a manager exists.
  SetLomixD3DError(40046, "the pool failed");
  EXPECT_STREQ(LomixGetErrorString(40001), "the pool failed");
  // 0x1234 is 4660, outside that range, so the answer is the detail, then " \nDirectDrawError:  ",
  // then the manager's empty message.
  SetLomixD3DError(kDeviceCode, "detail");
  EXPECT_STREQ(LomixGetErrorString(40001), "detail \nDirectDrawError:  ");
  EXPECT_EQ(LomixUnInit(), 0);
}

// The allocation-failure handler: its message on the error stream, exit
// status 1 (-1023 as the process's status byte).
TEST(LomixNewHandlerDeathTest, PrintsItsMessageAndExitsWithOne) {
  // EXPECT_EXIT runs the handler in a child process, so the exit does not end the test program.
  // The pattern is anchored at both ends: anything else on the error stream fails the test. -1023
  // is -4 * 256 + 1, which leaves 1 in the low byte.
  EXPECT_EXIT(LomixNewHandler(), ::testing::ExitedWithCode(1),
              "^\\[BV\\] Out of memory\\. Please free more space in your hard drive\\.\n$");
}

// Serves only as a recognisable address. It must not stay installed: operator new calls its
// handler again and again until memory is found, and this one returns without freeing any.
void TestHandler() {}

// The start-up installs the handler; the shut-down puts back the one before,
// so that no handler of an unloaded engine stays behind.
TEST(LomixNewHandlerInstall, StartInstallsItAndShutDownRestoresThePrevious) {
  ResetLomixGlobals();
  CRecordingGraphicsManager::Install();
  // Must precede the start, which is when the handler to be restored later is the current one.
  std::set_new_handler(&TestHandler);
  _LomixInit init;
  init.mode = 2;
  ASSERT_EQ(LomixInitialize(&init), 0);
  EXPECT_EQ(std::get_new_handler(), &LomixNewHandler);
  EXPECT_EQ(LomixUnInit(), 0);
  EXPECT_EQ(std::get_new_handler(), &TestHandler);
  // The handler belongs to the whole process and ResetLomixGlobals is not relied on for it, so the
  // test clears it for those that follow.
  std::set_new_handler(nullptr);
  CRecordingGraphicsManager::Uninstall();
}

}  // namespace
