// The label entries through the engine interface on a started engine (no
// database): which types a label composes and shares, that removing a label
// and a failed creation both leave the registry's counts as they were (the
// leak checker watches the rest), the negative-scale rule, frame counts,
// exposure, fonts, and null handles.
#include "engine/api/labels/LomixLabels.h"
#include "engine/core/lomix/LomixResultCodes.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/api/startup/LomixStartup.h"
#include "engine/models/label/Label.h"
#include "engine/models/loadable/LomixTypesManager.h"
#include "engine/models/types/Anim3DType.h"
#include "engine/models/types/LabelPixels.h"
#include "engine/models/types/TextType.h"
#include "engine/render/gfx/GraphicsManager.h"
#include "tests/engine/api/labels/LabelFiles.h"
#include "tests/engine/media/toolkit/ToolkitFixture.h"
#include "tests/support/lomix/LomixSession.h"

namespace {

using labeltest::FolderOf;
using labeltest::NameOf;

// Listed loadables of the kinds labels compose: composite, frame image,
// border, text, font.
using tCounts = std::array<int, 5>;

TEST(LomixLabelsWithoutEngine, CreationFailsAndNullHandlesAreRefused) {
  _LomixLabel record;
  char text[] = "Quay";
  record.text = text;
  double at[3] = {0, 0, 0};
  void* label = &record;
  EXPECT_EQ(LomixLabelAddText(&label, &record, at, 0, 0, 1, nullptr), LOMIX_COULD_NOT_LOAD_ANIM);
  EXPECT_EQ(LomixLabelAddImage(&label, "/tmp/", "a.png", at, 0, 0, 1, nullptr), LOMIX_COULD_NOT_LOAD_ANIM);
  EXPECT_EQ(label, &record) << "no label was made";
  int count = 7;
  EXPECT_EQ(LomixGetNumberOfFrames("/tmp/border.png", &count), LOMIX_ERR_FRAMES_FILE);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(LomixLabelGetNumFonts(&count), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(CheckLabelForSIMPLE(&record, nullptr), 1);

  // Every change and query call refuses a null handle.
  double d = 0, e = 0;
  const std::vector<std::pair<const char*, std::function<int()>>> calls = {
      {"Remove", [] { return LomixLabelRemove(nullptr); }},
      {"SetPosition", [] { return LomixLabelSetPosition(nullptr, 1, 2, 3); }},
      {"MovePosition", [] { return LomixLabelMovePosition(nullptr, 1, 2, 3); }},
      {"SetOrientation", [] { return LomixLabelSetOrientation(nullptr, 1, 2, 3); }},
      {"SetLockMode", [] { return LomixLabelSetLockMode(nullptr, 1); }},
      {"SetScale", [] { return LomixLabelSetScale(nullptr, 2); }},
      {"GetScale", [&] { return LomixLabelGetScale(nullptr, &d); }},
      {"GetSize", [&] { return LomixLabelGetSize(nullptr, &d, &e); }},
      {"SetMinSize", [] { return LomixLabelSetMinSize(nullptr, 3); }},
      {"SetMinHeight", [] { return LomixLabelSetMinHeight(nullptr, 3); }},
      {"SetLimitedGrowing", [] { return LomixLabelSetLimitedGrowing(nullptr, 0); }},
      {"SetLimitGrowScale", [] { return LomixLabelSetLimitGrowScale(nullptr, 2); }},
      {"SetVisible", [] { return LomixLabelSetVisible(nullptr, 0); }},
      {"SetLine", [] { return LomixLabelSetLine(nullptr, 0xFF00FF00ul, nullptr, 0); }},
      {"RemoveLine", [] { return LomixLabelRemoveLine(nullptr); }},
      {"SetSelection", [] { return LomixLabelSetSelection(nullptr, 0xFF00FF00ul); }},
      {"RemoveSelection", [] { return LomixLabelRemoveSelection(nullptr); }},
      {"SetSubImage", [] { return LomixLabelSetSubImage(nullptr, 0, 0, 1, 1); }},
      {"GetExposureTime", [&] { return LomixLabelGetExposureTime(nullptr, &d); }},
      {"ResetExposureTime", [] { return LomixLabelResetExposureTime(nullptr); }},
  };
  for (const auto& [name, call] : calls) EXPECT_EQ(call(), LOMIX_INSTANCE_IS_NULL) << name;
}

// A started engine with the toolkit (texts are measured in its fonts).
class LomixLabels : public ToolkitFixture {
 protected:
  void SetUp() override {
    ToolkitFixture::SetUp();
    orvtest::tLomixOptions options;
    options.width = 160, options.height = 120;
    session = std::make_unique<orvtest::LomixSession>(options);
    ASSERT_EQ(session->Start(), 0) << session->Error();
    registry = LomixTypes();
    ASSERT_NE(registry, nullptr);
    labeltest::BlueText(&record, m_text);
  }
  void TearDown() override {
    if (session) {
      EXPECT_EQ(session->Stop(), 0);
    }
    session.reset();
    ToolkitFixture::TearDown();
  }

  tCounts Counts() const {
    return {registry->CountOf(5), registry->CountOf(6), registry->CountOf(7), registry->CountOf(8),
            registry->CountOf(9)};
  }

  void* AddText(_LomixLabel* r, LomixLabelFrame* frame = nullptr) {
    void* label = nullptr;
    double at[3] = {10, 5, -10};
    EXPECT_EQ(LomixLabelAddText(&label, r, at, 0, 0, 1, frame), 0);
    EXPECT_NE(label, nullptr);
    return label;
  }
  void* AddImage(const std::string& path, double scale = 1, LomixLabelFrame* frame = nullptr) {
    void* label = nullptr;
    double at[3] = {10, 5, -10};
    EXPECT_EQ(LomixLabelAddImage(&label, FolderOf(path).c_str(), NameOf(path).c_str(), at, 0, 0, scale, frame), 0);
    EXPECT_NE(label, nullptr);
    return label;
  }

  std::unique_ptr<orvtest::LomixSession> session;
  CLomixTypesManager* registry = nullptr;
  orvtest::TempDir dir;
  char m_text[16] = "North Quay";
  _LomixLabel record;
};

TEST_F(LomixLabels, ALoneTextIsNeverSharedAComposedOneIsAndRemovalReleasesIt) {
  const tCounts none = Counts();
  EXPECT_EQ(none, (tCounts{0, 0, 0, 0, 0}));

  // Alone: two text types for two equal records, one shared font.
  void* first = AddText(&record);
  void* second = AddText(&record);
  EXPECT_EQ(Counts(), (tCounts{0, 0, 0, 2, 1}));
  EXPECT_NE(static_cast<CLabel*>(first)->m_pTextType, static_cast<CLabel*>(second)->m_pTextType);

  // With an image the equal text type is shared (the image path is not
  // compared), and the image becomes the label's composed picture.
  std::string png = labeltest::WriteQuadrantPng(dir, "quadrants.png");
  record.imagePath = png.data();
  void* third = AddText(&record);
  void* fourth = AddText(&record);
  EXPECT_EQ(Counts(), (tCounts{1, 1, 0, 2, 1}));
  EXPECT_NE(static_cast<CLabel*>(third)->Anim(), nullptr);

  // With a frame the text, border and image go into one composite.
  const std::string border = labeltest::WriteBorder(dir, "border.png");
  LomixLabelFrame frame{const_cast<char*>(border.c_str()), 1};
  void* framed = AddText(&record, &frame);
  EXPECT_EQ(Counts(), (tCounts{2, 1, 1, 2, 1}));
  void* image = AddImage(png);
  EXPECT_EQ(Counts(), (tCounts{2, 1, 1, 2, 1})) << "the same image alone is the same picture as the texts'";

  for (void* label : {first, second, third, fourth, framed, image}) EXPECT_EQ(LomixLabelRemove(label), 0);
  EXPECT_EQ(Counts(), none) << "every owned type was released";
}

// A creation whose picture cannot be composed returns 20003 and gives back
// every reference it took: the counts, and the reference count of a text
// type shared with a label that lives on, are as before.
TEST_F(LomixLabels, AFailedCreationLeavesTheRegistryAsItWas) {
  const std::string png = labeltest::WriteQuadrantPng(dir, "quadrants.png");
  const std::string junk = labeltest::WriteJunk(dir, "broken.png");
  const std::string border = labeltest::WriteBorder(dir, "border.png");
  std::string image = png;
  record.imagePath = image.data();
  void* living = AddText(&record);
  CLomixLoadable* sharedText = static_cast<CLabel*>(living)->m_pTextType;
  ASSERT_NE(sharedText, nullptr);
  const int references = sharedText->GetRefCount();
  const tCounts before = Counts();

  std::string broken = junk;
  LomixLabelFrame frame{const_cast<char*>(border.c_str()), 0};
  const std::vector<std::pair<const char*, std::function<int(void**)>>> cases = {
      {"a text over an unreadable image",
       [&](void** out) {
         _LomixLabel r = record;
         r.imagePath = broken.data();
         double at[3] = {0, 0, 0};
         return LomixLabelAddText(out, &r, at, 0, 0, 1, nullptr);
       }},
      {"a framed text over an unreadable image",
       [&](void** out) {
         _LomixLabel r = record;
         r.imagePath = broken.data();
         double at[3] = {0, 0, 0};
         return LomixLabelAddText(out, &r, at, 0, 0, 1, &frame);
       }},
      {"an unreadable image with a frame",
       [&](void** out) {
         double at[3] = {0, 0, 0};
         return LomixLabelAddImage(out, FolderOf(junk).c_str(), NameOf(junk).c_str(), at, 0, 0, 1, &frame);
       }},
  };
  for (const auto& [name, create] : cases) {
    void* label = nullptr;
    EXPECT_EQ(create(&label), LOMIX_COULD_NOT_LOAD_ANIM) << name;
    EXPECT_EQ(label, nullptr) << name;
    EXPECT_EQ(Counts(), before) << name;
    EXPECT_EQ(sharedText->GetRefCount(), references) << name;
  }
  EXPECT_EQ(LomixLabelRemove(living), 0);
  EXPECT_EQ(Counts(), (tCounts{0, 0, 0, 0, 0}));
}

struct ScaleCase {
  const char* name;
  const char* file;  // the image label's file; null: a text label without picture
  double scale;
  double stored;
};

TEST_F(LomixLabels, NegativeScalesFollowTheImagesFileName) {
  labeltest::WriteQuadrantPng(dir, "quadrants.png");
  labeltest::WriteGif(dir, "wide.GIF", 40, 8);
  labeltest::WriteGif(dir, "lower.gif", 40, 8);
  const ScaleCase cases[] = {
      {"a png is made positive", "quadrants.png", -2, 2},
      {"a gif becomes a scale per pixel of width", "wide.GIF", -2, 0.05},
      {"lower-case gif likewise", "lower.gif", -4, 0.1},
      {"a scale of 0 or more stays", "wide.GIF", 3, 3},
      {"a label without picture keeps it", nullptr, -2, -2},
  };
  for (const ScaleCase& c : cases) {
    void* label = c.file ? AddImage(dir.file(c.file)) : AddText(&record);
    ASSERT_NE(label, nullptr) << c.name;
    EXPECT_EQ(LomixLabelSetScale(label, c.scale), 0);
    double stored = 0;
    EXPECT_EQ(LomixLabelGetScale(label, &stored), 0);
    EXPECT_DOUBLE_EQ(stored, c.stored) << c.name;
    EXPECT_EQ(LomixLabelRemove(label), 0);
  }

  // The rule also applies when an image label is added.
  void* added = AddImage(dir.file("wide.GIF"), -2);
  double stored = 0;
  EXPECT_EQ(LomixLabelGetScale(added, &stored), 0);
  EXPECT_DOUBLE_EQ(stored, 0.05);
  EXPECT_EQ(LomixLabelRemove(added), 0);

  // Pictures whose image is not read yet, or whose description is too short
  // to end in anything, on labels of the common step.
  struct Bare {
    const char* desc;
    double stored;
  };
  for (const Bare& b : {Bare{"late.GIF", -2}, Bare{"if", 2}, Bare{"", 2}}) {
    auto* picture = new Anim3DType(registry);
    picture->SetDesc(b.desc);
    void* label = nullptr;
    double at[3] = {0, 0, 0};
    EXPECT_EQ(LabelAdd(&label, picture, 1, at, 0, 0, 1), 0);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(LomixLabelSetScale(label, -2), 0);
    double s = 0;
    EXPECT_EQ(LomixLabelGetScale(label, &s), 0);
    EXPECT_DOUBLE_EQ(s, b.stored) << "description \"" << b.desc << "\"";
    EXPECT_EQ(LomixLabelRemove(label), 0);
    picture->Release();  // not owned by the label
  }
}

TEST_F(LomixLabels, FramesAreCountedAndTheBorderTypeReleased) {
  const std::string border = labeltest::WriteBorder(dir, "border.png");
  const std::string junk = labeltest::WriteJunk(dir, "border-junk.png");
  int count = 0;
  EXPECT_EQ(LomixGetNumberOfFrames(border.c_str(), &count), 0);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(registry->CountOf(7), 0);
  count = 5;
  EXPECT_EQ(LomixGetNumberOfFrames(junk.c_str(), &count), 0);
  EXPECT_EQ(count, -1);
  EXPECT_EQ(registry->CountOf(7), 0);
  count = 5;
  EXPECT_EQ(LomixGetNumberOfFrames(nullptr, &count), LOMIX_ERR_FRAMES_FILE);
  EXPECT_EQ(count, 0);
}

TEST_F(LomixLabels, ExposureWithoutClassesIsAnError) {
  void* label = AddText(&record);
  double seconds = 7;
  EXPECT_EQ(LomixLabelGetExposureTime(label, &seconds), LOMIX_ERR_EXPOSURE);
  EXPECT_EQ(seconds, 7);
  EXPECT_EQ(LomixLabelResetExposureTime(label), LOMIX_ERR_EXPOSURE);
  EXPECT_EQ(LomixLabelRemove(label), 0);
}

// The exposure classes may grow after a label counted with fewer: its times
// grow with them (the new classes at 0), never read or written past.
TEST_F(LomixLabels, ExposureTimesFollowAGrowingClassCount) {
  void* label = AddText(&record);
  const int one[] = {1000};
  ASSERT_EQ(g_pGraphicsManager->SetExposureTimeParams(1, one, 0), 0);
  double seconds[3] = {7, 7, 7};
  EXPECT_EQ(LomixLabelGetExposureTime(label, seconds), 0);
  EXPECT_EQ(seconds[0], 0);
  EXPECT_EQ(seconds[1], 7) << "one class, one time";
  const int three[] = {1000, 500, 0};
  ASSERT_EQ(g_pGraphicsManager->SetExposureTimeParams(3, three, 0), 0);
  EXPECT_EQ(LomixLabelGetExposureTime(label, seconds), 0);
  for (const double s : seconds) EXPECT_EQ(s, 0);
  EXPECT_EQ(LomixLabelResetExposureTime(label), 0);
  EXPECT_EQ(g_pGraphicsManager->SetExposureTimeParams(0, nullptr, 0), 0);
  EXPECT_EQ(LomixLabelRemove(label), 0);
}

TEST_F(LomixLabels, FontsAreCountedAndCopiedWhole) {
  int before = -1;
  EXPECT_EQ(LomixLabelGetNumFonts(&before), 0);
  ASSERT_GE(before, 0);
  std::vector<unsigned char> font(kFontRecordSize);
  for (size_t i = 0; i < font.size(); ++i) font[i] = static_cast<unsigned char>(i * 7 + 3);
  ASSERT_EQ(g_pGraphicsManager->AddFont(font.data()), 1);
  int count = 0;
  EXPECT_EQ(LomixLabelGetNumFonts(&count), 0);
  EXPECT_EQ(count, before + 1);

  std::vector<unsigned char> copy(kFontRecordSize, 0xEE);
  EXPECT_EQ(LomixLabelGetFont(copy.data(), count - 1), 0);
  EXPECT_EQ(copy, font) << "the whole description, its last byte too";
  for (int outside : {-1, count}) {
    std::vector<unsigned char> untouched(kFontRecordSize, 0xEE);
    EXPECT_EQ(LomixLabelGetFont(untouched.data(), outside), 0);
    EXPECT_EQ(untouched, std::vector<unsigned char>(kFontRecordSize, 0xEE)) << "index " << outside;
  }
}

// Every label entry that takes a number refuses NaN and the infinities with
// the argument error and leaves the label where and as large as it was.
TEST_F(LomixLabels, NonFiniteNumbersAreRefusedAndChangeNothing) {
  void* label = AddText(&record);
  auto* l = static_cast<CLabel*>(label);
  const double scale = l->m_dLabelScale;
  for (const double b : {std::nan(""), double(INFINITY), -double(INFINITY)}) {
    SCOPED_TRACE(b);
    double at[3] = {10, b, -10};
    const std::vector<std::pair<const char*, std::function<int()>>> calls = {
        {"AddText position", [&] { void* o = nullptr; return LomixLabelAddText(&o, &record, at, 0, 0, 1, nullptr); }},
        {"AddText scale", [&] {
           double fine[3] = {0, 0, 0};
           void* o = nullptr;
           return LomixLabelAddText(&o, &record, fine, 0, 0, b, nullptr);
         }},
        {"AddImage", [&] { void* o = nullptr; return LomixLabelAddImage(&o, "/", "x.png", at, 0, 0, 1, nullptr); }},
        {"Add", [&] { void* o = nullptr; return LomixLabelAdd(&o, nullptr, at, 0, 0, 1); }},
        {"SetPosition", [&] { return LomixLabelSetPosition(label, b, 0, 0); }},
        {"MovePosition", [&] { return LomixLabelMovePosition(label, 0, b, 0); }},
        {"SetOrientation", [&] { return LomixLabelSetOrientation(label, 0, 0, b); }},
        {"SetScale", [&] { return LomixLabelSetScale(label, b); }},
        {"SetMinHeight", [&] { return LomixLabelSetMinHeight(label, b); }},
        {"SetLimitGrowScale", [&] { return LomixLabelSetLimitGrowScale(label, b); }},
        {"SetLine", [&] { return LomixLabelSetLine(label, 0, at, 0); }},
    };
    const tCounts before = Counts();
    for (const auto& [name, call] : calls) {
      SCOPED_TRACE(name);
      EXPECT_EQ(call(), LOMIX_OUT_OF_RANGE);
    }
    EXPECT_EQ(Counts(), before);
  }
  EXPECT_EQ(l->m_dLabelScale, scale);
  EXPECT_EQ(LomixLabelRemove(label), 0);
}

// Record colours far out of range or not numbers give whole bytes: NaN is
// 0, the infinities and 1e300 saturate before the low byte is taken.
TEST(LabelColours, ChannelsOfNumbersOutOfRangeSaturate) {
  EXPECT_EQ(LabelChannel(std::nan("")), 0u);
  EXPECT_EQ(LabelChannel(-double(INFINITY)), 0u);
  EXPECT_EQ(LabelChannel(-1e300), 0u);
  EXPECT_EQ(LabelChannel(double(INFINITY)), 0xFFu);
  EXPECT_EQ(LabelChannel(1e300), 0xFFu);
  EXPECT_EQ(LabelChannel(0.5), 127u);
}

}  // namespace
