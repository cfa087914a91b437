// The fixture of the label tests: a store installed as the objects' store
// (its text list holding one text, "Peak", at index 0, and two images),
// the indexed names and the units at their start, and labels whose redraw
// is off, so that records are read and written without an engine.
#pragma once

#include <memory>
#include <string>

#include "app/base/shared/Paths.h"
#include "app/base/units/Units.h"
#include "app/objects/labels/PictureLabel.h"
#include "app/objects/labels/TextLabel2.h"
#include "app/objects/store/Army2.h"
#include "tests/app/objects/ObjectsTest.h"
#include "wximpl/gdi/FontCache.h"

namespace orvtest {

class LabelsFixture : public ObjectsTest {
 protected:
  void SetUp() override {
    ObjectsTest::SetUp();
    ResetIndexedNamesForTests();
    CUnits::ResetForTests();
    FreshStore();
  }
  // A new store in place of the old one, with its lists as described above.
  void FreshStore() {
    InstallObjectStore(nullptr);
    if (army) army->UnLoad();
    army = std::make_unique<CArmy2>();
    InstallObjectStore(army.get());
    COrvandelLabel2 peak;
    peak.SetText("Peak");
    peak.m_strFontName = "Arial";
    peak.m_nFontSize = -16;
    peak.m_dTextRed = peak.m_dTextGreen = peak.m_dTextBlue = 255.0 / 256.0;
    peak.m_dBackOpacity = 1;
    army->AddText(peak);
    army->AddImage(CString("pin.png"));
    army->AddImage(CString("frame.png"));
  }
  void TearDown() override {
    InstallObjectStore(nullptr);
    if (army) army->UnLoad();
    army.reset();
    // The text labels' fonts (the platform layer's shut-down empties the
    // cache in the application).
    FontCacheEmpty();
    CUnits::ResetForTests();
    ObjectsTest::TearDown();
  }
  // A new label of the factory's kind (0 text, 1 and 2 picture), redraw
  // off.
  static std::unique_ptr<CLabel2> NewLabel(int kind) {
    std::unique_ptr<CLabel2> label;
    if (kind == 0)
      label = std::make_unique<CTextLabel2>(0);
    else
      label = std::make_unique<CPictureLabel>(0);
    label->m_bRedraw = 0;
    return label;
  }
  int Warnings(const std::string& text) const {
    int count = 0;
    for (const std::string& shown : warnings) count += shown == text;
    return count;
  }

  std::unique_ptr<CArmy2> army;
};

}  // namespace orvtest
