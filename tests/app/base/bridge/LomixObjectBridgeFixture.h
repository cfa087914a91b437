// What the object bridges' tests share: a recording table of engine
// entries, the application's seams with a project at /proj/p.fly, the
// shown messages, and a callback that records the instance changes.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/base/bridge/LomixObject.h"
#include "platform/dialogs/MessageBoxPresenter.h"
#include "tests/app/base/FakeAppServices.h"
#include "tests/app/base/bridge/RecordingEntries.h"

namespace orvtest {

class RecordingCallback : public CLomixCallback {
 public:
  void fLomixCallback(void* oldInstance, void* newInstance) override { changes.emplace_back(oldInstance, newInstance); }
  std::vector<std::pair<void*, void*>> changes;
};

class ObjectBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app.projectPath = "/proj/p.fly";
    // A bridge without a callback clears its new instance's user data; the
    // handles here are made up.
    entries.Answer({"PrimitiveSetUserData"}, 0);
    SetMessageBoxPresenter([this](const char* text, const char*, long) {
      shown.push_back(text);
      return 0;
    });
  }
  void TearDown() override { SetMessageBoxPresenter(nullptr); }

  // A handle the recording table hands out.
  static void* Handle(int n) { return reinterpret_cast<void*>(static_cast<uintptr_t>(0x1000 * n)); }
  static double HandleArg(int n) { return RecordingEntries::Arg(Handle(n)); }

  FakeAppServices app;
  FakeViewServices view;
  RecordingEntries entries;
  RecordingCallback callback;
  std::vector<std::string> shown;
};

}  // namespace orvtest
