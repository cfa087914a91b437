// The label bridge over a recording table of engine entries: what a create
// hands the engine (absolute paths, the bridge's own copies), that the
// caller's record is never changed, the shared default label's rules, and
// the calls that must not reach the engine or must keep the label.
#include "app/base/bridge/LomixLabel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/base/bridge/DefaultLabel.h"
#include "tests/app/base/bridge/LomixObjectBridgeFixture.h"

namespace {

// Each test first sets what the engine entries answer and which handle they give, then drives a
// label bridge and reads the recorded calls back. Answers and recorded calls last for the whole
// test, so a test changes an answer before the call it is meant for and clears the calls before it
// counts afresh. The fixture's callback keeps the pairs of old and new instance in order, which
// shows a replacement as a removal followed by a creation. Labels made in an inner scope let the
// destructor's engine calls be checked after the scope ends.
class LomixLabelTest : public orvtest::ObjectBridgeTest {};

TEST_F(LomixLabelTest, TextLabelsReplaceTheOldLabelAndPassAbsoluteCopies) {
  entries.Answer({"LabelAddText", "LabelRemove"}, 0);
  entries.handles["LabelAddText"] = Handle(1);
  char text[] = "Summit";
  char image[] = ".\\pin.png";
  char frameImage[] = ".\\frame.png";
  _LomixLabel record;
  record.text = text;
  record.imagePath = image;
  LomixLabelFrame frame;
  frame.image = frameImage;
  frame.frameIndex = 2;
  {
    CLomixLabel label(&callback);
    ASSERT_TRUE(label.CreateTextLabel(&record, 1, 2, 3, 1.5, 1, 2, frame));
    EXPECT_EQ(label.GetInstance(), Handle(1));
    // A new handle for the second creation, so that the removal can be traced to the first label.
    entries.handles["LabelAddText"] = Handle(2);
    // The same record again: the bridge must not read its own, replaced
    // text through the caller's record.
    ASSERT_TRUE(label.CreateTextLabel(&record, 4, 5, 6, 1.5, 1, 2, frame));
    // This compares the pointer and the next line the characters, so neither a swapped pointer nor
    // a rewritten buffer goes unnoticed.
    EXPECT_EQ(record.imagePath, image) << "the caller's record was changed";
    EXPECT_STREQ(record.imagePath, ".\\pin.png");
    EXPECT_EQ(frame.image, frameImage);

    const std::vector<orvtest::tLomixCall> adds = entries.Calls("LabelAddText");
    ASSERT_EQ(adds.size(), 2u);
    for (const orvtest::tLomixCall& add : adds) {
      EXPECT_EQ(add.texts, (std::vector<std::string>{"/proj/pin.png", "/proj/frame.png"}));
      EXPECT_EQ(add.frames, std::vector<int>{2}) << "the border image's frame";
      // The engine takes the anchors before the 1.5, the caller gives them after it: 1.5, 1, 2
      // arrive as arguments 3 to 5 in the order 1, 2, 1.5.
      EXPECT_EQ(add.args[3], 1);  // vertical anchor
      EXPECT_EQ(add.args[4], 2);  // horizontal anchor
      EXPECT_EQ(add.args[5], 1.5);
    }
    EXPECT_EQ(adds[1].args[2], 4) << "the position's first value";
    // The first label was removed before the second was made.
    ASSERT_EQ(entries.Count("LabelRemove"), 1);
    EXPECT_EQ(entries.Calls("LabelRemove")[0].args[0], HandleArg(1));
    // The bridge's own record holds the resolved path, while the caller's still reads .\pin.png.
    EXPECT_STREQ(label.GetLomixLabel().imagePath, "/proj/pin.png");
  }
  EXPECT_EQ(entries.Count("LabelRemove"), 2) << "the destructor removes the label";
  // The first creation reports an empty removal, null to null, before its new handle. The second
  // reports handle 1 going and handle 2 coming, and the destructor adds the last pair.
  EXPECT_EQ(callback.changes, (std::vector<std::pair<void*, void*>>{{nullptr, nullptr},
                                                                   {nullptr, Handle(1)},
                                                                   {Handle(1), nullptr},
                                                                   {nullptr, Handle(2)},
                                                                   {Handle(2), nullptr}}));
  EXPECT_TRUE(shown.empty());
}

TEST_F(LomixLabelTest, TextLabelsWithoutAFrameOrImageHandTheEngineNone) {
  entries.Answer({"LabelAddText"}, 0);
  entries.handles["LabelAddText"] = Handle(1);
  char text[] = "x";
  _LomixLabel record;
  record.text = text;
  CLomixLabel label(nullptr);
  label.SetSilent(1);
  ASSERT_TRUE(label.CreateTextLabel(&record, 0, 0, 0, 1, 0, 0, LomixLabelFrame{}));
  // The recorded (null) means that no text was handed over, which the recorder keeps apart from an
  // empty text.
  EXPECT_EQ(entries.Calls("LabelAddText")[0].texts, (std::vector<std::string>{"(null)", "(null)"}));
  // A refused label leaves the bridge without one.
  entries.answers["LabelAddText"] = 20003;
  // The second creation removes the first label before it adds its own, so the removal needs an
  // answer from here on. The last result must still be the 20003 of the refused add.
  entries.answers["LabelRemove"] = 0;
  EXPECT_FALSE(label.CreateTextLabel(&record, 0, 0, 0, 1, 0, 0, LomixLabelFrame{}));
  EXPECT_EQ(label.GetInstance(), nullptr);
  EXPECT_EQ(label.GetLastResult(), 20003);
}

TEST_F(LomixLabelTest, AnEmptyPictureSharesTheDefaultLabelWhichStaysHiddenAndIsNeverRemoved) {
  entries.Answer({"LabelAddText", "LabelSetVisible", "LabelRemove", "LabelAddImage"}, 0);
  // The default label is itself a text label, so the handle that the picture label ends up with
  // comes from this entry and not from LabelAddImage.
  entries.handles["LabelAddText"] = Handle(7);
  CDefaultLabel defaultLabel;
  g_DefaultLabel = &defaultLabel;
  {
    CLomixLabel label(&callback);
    ASSERT_TRUE(label.CreatePictureLabel("", 1, 0, 0, 0, 1, 2, LomixLabelFrame{}));
    EXPECT_EQ(label.GetInstance(), Handle(7));
    EXPECT_EQ(entries.Count("LabelAddImage"), 0);
    // From here on only the calls of Show, Destroy and the destructor are counted.
    entries.calls.clear();
    EXPECT_TRUE(label.Show(1));
    ASSERT_EQ(entries.Count("LabelSetVisible"), 1);
    // Show(1) reports success, yet the engine is handed 0 for the shared label.
    EXPECT_EQ(entries.Calls("LabelSetVisible")[0].args, (std::vector<double>{HandleArg(7), 0}));
    EXPECT_EQ(label.IsVisible(), 0);
    EXPECT_TRUE(label.Destroy());
    EXPECT_EQ(label.GetInstance(), nullptr);
    EXPECT_EQ(entries.Count("LabelRemove"), 0);
  }
  EXPECT_EQ(entries.Count("LabelRemove"), 0);
  // Destroy only let go of the shared handle; its owner still has it for the next empty picture.
  EXPECT_EQ(defaultLabel.GetLomixInstance(), Handle(7));
  // The global points at a local of this test, so it is cleared before that local goes out of
  // scope.
  g_DefaultLabel = nullptr;
}

TEST_F(LomixLabelTest, PictureLabelsSplitTheAbsolutePath) {
  entries.Answer({"LabelAddImage"}, 0);
  entries.handles["LabelAddImage"] = Handle(3);
  char frameImage[] = ".\\frame.png";
  LomixLabelFrame frame;
  frame.image = frameImage;
  frame.frameIndex = 3;
  // In the first row .\pics/pin.png becomes /proj/pics/pin.png and is then cut at its last slash
  // into /proj/pics and pin.png. The second row is absolute already and is only cut.
  struct tRow {
    const char* path;
    LomixLabelFrame frame;
    std::vector<std::string> texts;  // folder, file, frame
    int frameIndex;                  // -1: no frame
  } rows[] = {
      {".\\pics/pin.png", LomixLabelFrame{}, {"/proj/pics", "pin.png", "(null)"}, -1},
      {"/data/pin.png", frame, {"/data", "pin.png", "/proj/frame.png"}, 3},
      // A frame alone still makes a label.
      {"", frame, {".\\", "", "/proj/frame.png"}, 3},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.path);
    entries.calls.clear();
    CLomixLabel label(nullptr);
    ASSERT_TRUE(label.CreatePictureLabel(row.path, 1, 0, 0, 0, 1, 2, row.frame));
    ASSERT_EQ(entries.Count("LabelAddImage"), 1);
    const orvtest::tLomixCall add = entries.Calls("LabelAddImage")[0];
    EXPECT_EQ(add.texts, row.texts);
    EXPECT_EQ(add.frames, std::vector<int>{row.frameIndex});
    // The anchors sit one place later than in LabelAddText, at 4 and 5 instead of 3 and 4.
    EXPECT_EQ(add.args[4], 1);  // vertical anchor
    EXPECT_EQ(add.args[5], 2);  // horizontal anchor
    // Letting go of the handle leaves the destructor no label to remove; this test gives
    // LabelRemove no answer.
    label.SetInstance(nullptr);
  }
}

TEST_F(LomixLabelTest, CallsThatMustNotReachTheEngineOrMustKeepTheLabel) {
  entries.Answer({"LabelAddText", "LabelSetOrientation", "LabelRemoveLine", "LabelSetLine"}, 0);
  entries.handles["LabelAddText"] = Handle(1);
  char text[] = "x";
  _LomixLabel record;
  record.text = text;
  CLomixLabel label(nullptr);
  // Without a label: no engine call, last result 1.
  EXPECT_FALSE(label.SetOrientation(10, 20, 30));
  EXPECT_EQ(label.GetLastResult(), 1);
  EXPECT_FALSE(label.RemoveLine());
  EXPECT_TRUE(entries.calls.empty());

  ASSERT_TRUE(label.CreateTextLabel(&record, 0, 0, 0, 1, 0, 0, LomixLabelFrame{}));
  entries.calls.clear();
  // Removing a line that was never set counts as success, but the engine is not asked.
  EXPECT_TRUE(label.RemoveLine()) << "without a line";
  EXPECT_EQ(entries.Count("LabelRemoveLine"), 0);
  EXPECT_TRUE(label.SetOrientation(10, 20, 30));
  // The first two angles change places on the way: 10, 20, 30 reaches the engine as 20, 10, 30.
  EXPECT_EQ(entries.Calls("LabelSetOrientation")[0].args, (std::vector<double>{HandleArg(1), 20, 10, 30}));
  double points[3] = {0, 0, 0};
  ASSERT_TRUE(label.SetLine(0xFF, points, 1));
  // SetLine made the bridge remember a line, so this time the removal does reach the engine.
  EXPECT_TRUE(label.RemoveLine());
  EXPECT_EQ(entries.Count("LabelRemoveLine"), 1);
  EXPECT_EQ(label.HasLine(), 0);

  // A refused removal keeps the label (and says so).
  entries.answers["LabelRemove"] = 20004;
  EXPECT_FALSE(label.Destroy());
  // The handle survives the refusal, which is what lets the second Destroy below try again.
  EXPECT_EQ(label.GetInstance(), Handle(1));
  EXPECT_EQ(shown.size(), 1u);
  entries.answers["LabelRemove"] = 0;
  EXPECT_TRUE(label.Destroy());
  EXPECT_EQ(label.GetInstance(), nullptr);
  EXPECT_EQ(label.GetMinSize(), 0);
}

}  // namespace
