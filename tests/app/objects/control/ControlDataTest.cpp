// The container record of the application's controls: the "Container" line
// of a control's section, the "Cntr" item of an object record, and the class
// defaults that answer while the record is unset.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/base/project/OVProfile.h"
#include "app/base/shared/Messages.h"
#include "app/objects/control/ControlData.h"
#include "app/view/panels/PanelContainerWnd.h"
#include "tests/support/TempDir.h"
#include "wximpl/window/Wnd.h"

namespace {

class Control : public CControlData {
 public:
  using CControlData::Load;
  int GetDefaultContainer() override { return 2; }
  CString GetDefaultControlName() override { return CString("3D"); }
};

std::string S(const CString& text) { return static_cast<const char*>(text); }

TEST(ControlDataTest, ContainerLinesOfSections) {
  const struct {
    const char* name;
    const char* section;
    int container;
    const char* controlName;
    int value;
  } rows[] = {
      {"no container line", "[RENDER_WINDOW]\nOther = 1\n", 2, "3D", 0},
      {"an empty name", "[RENDER_WINDOW]\nContainer = 3 <{><}> 1\n", 3, "Untitled", 1},
      {"a name", "[RENDER_WINDOW]\nContainer = 4 <{>Panel<}> 7\n", 4, "Panel", 7},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string text = row.section;
    COVProfile profile;
    ASSERT_EQ(profile.SetFile(text.data(), text.size()), 1);
    ASSERT_TRUE(profile.SetSection("RENDER_WINDOW"));
    Control control;
    EXPECT_EQ(control.LoadContainer(profile, 0), 1);
    EXPECT_EQ(control.GetContainerIndex(), row.container);
    EXPECT_EQ(S(control.GetControlName()), row.controlName);
    EXPECT_EQ(control.m_nValue, row.value);
  }
}

// A "Container" line whose values cannot be read costs that line only: a
// warning names it, the record stays as it was, and the reader goes on
// after it (the next forward read finds the line after it).
TEST(ControlDataTest, AMalformedContainerLineIsLeftOutWithAWarning) {
  std::vector<std::string> warnings;
  SetOvMessageBoxCall([&warnings](void*, const char* text, const char*, UINT) {
    warnings.emplace_back(text);
    return 1;
  });
  const char* lines[] = {
      "Container = x <{>Panel<}> 7",
      "Container = 4 Panel 7",
      "Container = 4 <{>Panel 7",
      "Container = 4 <{>Panel<}> seven",
      "Container = 4",
  };
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    warnings.clear();
    const std::string text = std::string("[RENDER_WINDOW]\n") + line + "\nAfter = 1\n";
    COVProfile profile;
    ASSERT_EQ(profile.SetFile(text.data(), text.size()), 1);
    ASSERT_TRUE(profile.SetSection("RENDER_WINDOW"));
    Control control;
    EXPECT_EQ(control.LoadContainer(profile, 0), 1);
    EXPECT_EQ(control.GetContainerIndex(), 2);
    EXPECT_EQ(S(control.GetControlName()), "3D");
    EXPECT_EQ(control.m_nValue, 0);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find(line), std::string::npos) << warnings[0];
    CString after;
    EXPECT_EQ(profile.GetNextString("After", after), 1);
  }
  SetOvMessageBoxCall(nullptr);
}

// The section line a control writes reads back into the same record; an
// unset record writes the class default container and its kept name.
TEST(ControlDataTest, SavedContainerLinesReadBack) {
  const struct {
    const char* name;
    bool set;
    int container;
    const char* controlName;
    int value;
    int readContainer;
    const char* readName;
  } rows[] = {
      {"a set record", true, 4, "Panel", 7, 4, "Panel"},
      {"an empty name", true, 3, "", 1, 3, "Untitled"},
      {"an unset record", false, 0, "", 0, 2, "Untitled"},
      {"an unloaded record", true, 5, "Kept", 9, 2, "Kept"},
  };
  orvtest::TempDir dir;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string path = dir.file("controls.fly");
    {
      Control control;
      if (row.set) control.SetControlData(row.container, CString(row.controlName), row.value);
      if (std::string(row.name) == "an unloaded record") control.UnLoad();
      COVProfile writer;
      ASSERT_EQ(writer.OpenFileForWriting(path.c_str()), 1);
      ASSERT_EQ(writer.StartWritingSection("RENDER_WINDOW"), 1);
      EXPECT_EQ(control.SaveContainer(writer), 1);
      writer.EndWrittingSection();
      writer.EndWritingFile();
    }
    COVProfile reader;
    ASSERT_EQ(reader.SetFile(CString(path.c_str())), 1);
    ASSERT_TRUE(reader.SetSection("RENDER_WINDOW"));
    Control control;
    EXPECT_EQ(control.LoadContainer(reader, 0), 1);
    EXPECT_EQ(control.m_bSet, 1);
    EXPECT_EQ(control.GetContainerIndex(), row.readContainer);
    EXPECT_EQ(S(control.GetControlName()), row.readName);
    EXPECT_EQ(control.m_nValue, row.set ? row.value : 0);
  }
}

TEST(ControlDataTest, UnLoadKeepsTheNameButAnswersTheDefault) {
  Control control;
  control.SetControlData(3, CString("Panel"), 1);
  control.UnLoad();
  EXPECT_EQ(S(control.m_strName), "Panel");
  EXPECT_EQ(S(control.GetControlName()), "3D");
  EXPECT_EQ(control.GetContainerIndex(), 2);
}

TEST(ControlDataTest, ContainerItemsOfRecords) {
  Control control;
  EXPECT_TRUE(control.Load(CString("(Cntr) 5 <{>Collaboration<}> 9")));
  EXPECT_EQ(control.m_bCollaboration, 1);
  EXPECT_EQ(control.m_bCollaboration2, 1);
  EXPECT_EQ(control.GetContainerIndex(), 5);
  EXPECT_EQ(control.m_nValue, 9);
  EXPECT_EQ(S(control.GetStringToSave()), " (Cntr) 5 <{>Collaboration<}> 9");

  // A record without the item leaves it as it was.
  EXPECT_TRUE(control.Load(CString("(Other) 1")));
  EXPECT_EQ(control.GetContainerIndex(), 5);

  // A malformed item unsets the record.
  EXPECT_FALSE(control.Load(CString("(Cntr) 6 <{>Cut")));
  EXPECT_EQ(control.m_bSet, 0);
  EXPECT_EQ(control.m_nValue, 0);
  EXPECT_EQ(control.GetContainerIndex(), 2);
}

// A control that is a window, a plain window, and a panel container that
// holds one window.
class ControlWindow : public CWnd, public Control {};
class PanelContainer : public CWnd {
 public:
  explicit PanelContainer(CWnd* held) : m_pHeld(held) {}
  CWnd* m_pHeld;
};
CWnd* ContentOf(CWnd* window) {
  auto* container = dynamic_cast<PanelContainer*>(window);
  return container ? container->m_pHeld : nullptr;
}

TEST(ControlDataTest, WindowsAndTheirRecords) {
  ControlWindow control;
  CWnd plain;
  Control windowless;
  PanelContainer holdingControl(&control);
  PanelContainer holdingPlain(&plain);
  PanelContainer empty(nullptr);
  const struct {
    const char* name;
    bool installed;
    CWnd* window;
    CControlData* record;
  } rows[] = {
      {"no window", true, nullptr, nullptr},
      {"a control", true, &control, &control},
      {"a plain window", true, &plain, nullptr},
      {"a container holding a control", true, &holdingControl, &control},
      {"a container holding a plain window", true, &holdingPlain, nullptr},
      {"an empty container", true, &empty, nullptr},
      {"a container while none is known", false, &holdingControl, nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    CControlData::SetPanelContainerContent(row.installed ? &ContentOf : nullptr);
    EXPECT_EQ(CControlData::GetControlData(row.window), row.record);
  }
  CControlData::SetPanelContainerContent(&ContentOf);
  EXPECT_EQ(CControlData::GetWindow(&control), static_cast<CWnd*>(&control));
  EXPECT_EQ(CControlData::GetWindow(&windowless), nullptr);
  EXPECT_EQ(CControlData::GetWindow(nullptr), nullptr);
  CControlData::SetPanelContainerContent(nullptr);
}

// The view's panel container makes itself known: its main view's record
// answers for it.
TEST(ControlDataTest, ThePanelContainerAnswersWithItsMainViewsRecord) {
  ControlWindow view;
  CPanelContainerWnd container;
  EXPECT_EQ(CControlData::GetControlData(&container), nullptr);
  container.SetMainView(&view);
  EXPECT_EQ(CControlData::GetControlData(&container), static_cast<CControlData*>(&view));
  CControlData::SetPanelContainerContent(nullptr);
}

}  // namespace
