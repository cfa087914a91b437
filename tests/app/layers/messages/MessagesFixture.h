// The fixture of the message center's tests: a fresh serial generator, an
// application whose page events and progress texts are recorded, and the
// message boxes shown (texts), answered at once.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/base/services/AppServices.h"
#include "app/base/shared/Messages.h"
#include "app/layers/messages/MessageCenter.h"
#include "app/objects/identity/SerialNum.h"
#include "platform/dialogs/MessageBoxPresenter.h"

namespace orvtest {

class RecordingApp : public IAppServices {
 public:
  RecordingApp() { InstallAppServices(this); }
  ~RecordingApp() override { InstallAppServices(nullptr); }
  RecordingApp(const RecordingApp&) = delete;
  RecordingApp& operator=(const RecordingApp&) = delete;

  bool IsLoading() override { return loading; }
  bool IsLayerImport() override { return layerImport; }
  CString GetProjectPath() override { return CString(projectPath.c_str()); }
  int NotifyMessage(const char* text, const char* source) override {
    pageEvents.push_back(std::string(text) + "|" + source);
    return 0;
  }
  void SetMessageText(const char* text, int, int) override { progress.push_back(text); }

  bool loading = false;
  bool layerImport = false;
  std::string projectPath;
  std::vector<std::string> pageEvents;
  std::vector<std::string> progress;
};

// A client-area message of instance part 0 with the serial number, content
// kind and text.
inline CMessage* AddMessage(CMessageCenter& center, unsigned long serial, int contentKind = CMessage::kText,
                            const char* text = "") {
  MSG_STRUCT record;
  record.m_nSerial = serial;
  record.m_nDisplayKind = CMessage::kClientArea;
  record.m_nContentKind = contentKind;
  record.m_strText = text;
  return center.AddMessageEx(record);
}

class MessagesTest : public ::testing::Test {
 protected:
  MessagesTest() {
    CSerialNum::ResetForTests();
    SetMessageBoxPresenter([this](const char* text, const char*, long) {
      shown.push_back(text);
      return 0;
    });
  }
  ~MessagesTest() override {
    SetMessageBoxPresenter(nullptr);
    CSerialNum::ResetForTests();
  }

  CMessage* Add(unsigned long serial, int contentKind = CMessage::kText, const char* text = "") {
    return AddMessage(center, serial, contentKind, text);
  }

  RecordingApp app;
  CMessageCenter center;
  std::vector<std::string> shown;
};

}  // namespace orvtest
