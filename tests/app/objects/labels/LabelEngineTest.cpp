// Labels on the real engine over the flat grey database, seen straight
// down through the real OpenGL path: the lines under a sign, selection of
// a hidden label, frame files the engine cannot read, a polygon's layer
// label following its rebuilt sign, and pictures of a text label with its
// leader line, a picture label and a framed text label. Texts are drawn in
// the toolkit's fonts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/base/bridge/DefaultLabel.h"
#include "app/base/project/OVProfile.h"
#include "app/base/shared/Paths.h"
#include "app/objects/labels/LabelFamilies.h"
#include "app/objects/labels/PictureLabel.h"
#include "app/objects/labels/TextLabel2.h"
#include "app/objects/store/Army2.h"
#include "app/objects/store/ObjectFactory.h"
#include "platform/dialogs/MessageBoxPresenter.h"
#include "tests/app/base/bridge/GreyDatabase.h"
#include "tests/app/base/bridge/RecordingEntries.h"
#include "tests/app/objects/FakeObjectTree.h"
#include "tests/app/objects/moveable/MoveableFakes.h"
#include "tests/engine/media/toolkit/ToolkitFixture.h"
#include "tests/engine/render/gfx/WorldPicture.h"
#include "tests/support/TempDir.h"
#include "tests/support/lomix/LomixSession.h"
#include "tests/support/lomix/ScreenProjection.h"
#include "tools/models/framewrite/FrameWriter.h"
#include "tools/mpt/cli/ImageIO.h"

namespace {

using orvtest::Near;

// Checks labels either by the pixels they leave in a small picture or by the engine calls they
// make. The fixture opens a session on the grey map, installs an empty object store and collects
// message box texts. The text, picture and frame tests set up their labels with redraw off, build
// the signs with SetRedraw(1), call Draw and then search the frame for whatever is not grey.
// ProjectToPixel tells them where a sign or the foot of its line has to appear.
constexpr int kW = 240, kH = 180;
const Rgba kGreyRgba{orvtest::kGrey[0], orvtest::kGrey[1], orvtest::kGrey[2], 255};

// The box of pixels of a frame.
struct tBox {
  // The empty box is inside out, left and top at 2^30 and right and bottom at -1, so the first Add
  // sets all four edges and Contains finds no point of the picture in it.
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  int count = 0;
  void Add(int x, int y) {
    left = std::min(left, x), right = std::max(right, x);
    top = std::min(top, y), bottom = std::max(bottom, y);
    ++count;
  }
  // Pixel p covers the span from p to p + 1, hence the extra 1 on the right and bottom. A box from
  // 100 to 115 with slack 1.5 takes x from 98.5 to 117.5.
  bool Contains(double x, double y, double slack) const {
    return x >= left - slack && x <= right + 1 + slack && y >= top - slack && y <= bottom + 1 + slack;
  }
};

// Labels that are locals of a test body are destroyed before TearDown runs, so the session and the
// store are still there when they go.
class LabelEngine : public ToolkitFixture {
 protected:
  void SetUp() override {
    ToolkitFixture::SetUp();
    // Answers 0 to a message box and keeps its text for the tests to look at. The lambda holds
    // this, so TearDown has to remove it before the fixture is gone.
    SetMessageBoxPresenter([this](const char* text, const char*, long) {
      shown.push_back(text);
      return 0;
    });
    orvtest::OpenGreySession(dir.path(), kW, kH, &session);
    ResetIndexedNamesForTests();
    InstallObjectStore(&army);
  }
  void TearDown() override {
    // The store goes first: army is a member and dies with the fixture, which would leave the
    // installed pointer dangling. The session is closed while the toolkit is still up.
    InstallObjectStore(nullptr);
    SetMessageBoxPresenter(nullptr);
    session.reset();
    ToolkitFixture::TearDown();
  }
  // The world (x, y) of the point (east, north) metres from the map's
  // centre.
  static void At(double east, double north, double* x, double* y) {
    // The centre lies at half the side on both axes and the second axis runs south, so (40, 20)
    // becomes half the side plus 40 and half the side minus 20.
    orvtest::GreyMapToWorld(orvtest::kGreySide / 2.0 + east, orvtest::kGreySide / 2.0 - north, x, y);
  }
  // Writes the fields directly and draws nothing itself, so it has to come before the setter or
  // the Draw that builds the sign.
  static void Place(CLabel2& label, double east, double north, double height) {
    double x = 0, y = 0;
    At(east, north, &x, &y);
    label.m_dX = x;
    label.m_dY = y;
    label.m_dHeight = height;
  }
  // A failed draw leaves this function at the ASSERT, before a picture is saved, and the calling
  // test runs on. After good draws the picture is written if ORV_SAVE_PICTURES is set, even to an
  // empty value, or if the test has already failed.
  void Draw(const char* tag) {
    for (int i = 0; i < 3; ++i) ASSERT_EQ(session->DrawComplete(camera), 0) << session->Error();
    if (!std::getenv("ORV_SAVE_PICTURES") && !HasFailure()) return;
    session->Frame().WritePng(std::string("LabelEngine.") + tag + ".png");
  }
  // The box of the pixels that are neither grey nor accepted by skip.
  template <typename Skip> tBox SignBox(Skip skip) {
    const SwappedFrame f = session->Frame();
    tBox box;
    for (int py = 0; py < kH; ++py)
      for (int px = 0; px < kW; ++px) {
        const Rgba got = f.At(px, py);
        // One box grows over the whole frame, so a second sign in view would stretch it. Pixels of
        // a line that have blended too far for skip to accept still count as sign.
        if (!Near(got, kGreyRgba, 3) && !skip(got)) box.Add(px, py);
      }
    return box;
  }

  orvtest::TempDir dir;
  std::unique_ptr<orvtest::LomixSession> session;
  const _MPTVIEWPOINT camera = orvtest::GreyNadir();
  // The tests print front() on failure. That is evaluated only once the check for an empty list
  // has failed, so there is then an entry to print.
  std::vector<std::string> shown;
  CArmy2 army;
};

// A length of 20 hangs one point below the sign, and kLineToGround makes a line without points of
// its own. Both that row and the one without a line have a point count of 0, so HasLine and the
// number of calls tell them apart.
TEST_F(LabelEngine, TheLineUnderTheSignFollowsItsLength) {
  struct Row {
    const char* name;
    double length;
    int calls;   // LabelSetLine calls
    int points;  // the last call's point count
    int hasLine;
  } const rows[] = {{"twenty metres: one point below", 20, 1, 1, 1},
                    {"to the ground: no points", CLabel2::kLineToGround, 1, 0, 1},
                    {"no line", 0, 0, 0, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    orvtest::RecordingEntries entries;
    CTextLabel2 label;
    Place(label, 0, 0, 30);
    label.SetText(CString("A"));
    label.SetLineColor(0x0000FF);
    label.SetLineToGroundLength(row.length);
    // Drops what the setters may have caused already, since redraw is on, and leaves the calls of
    // the Draw below.
    entries.calls.clear();
    ASSERT_EQ(label.Draw(), 1);
    const std::vector<orvtest::tLomixCall> lines = entries.Calls("LabelSetLine");
    ASSERT_EQ(int(lines.size()), row.calls);
    if (row.calls) {
      // SetLineColor takes red in the low byte, 0x0000FF, while the engine gets alpha first and
      // red next, 0xFFFF0000. The recorded arguments compare as doubles, hence the cast.
      EXPECT_EQ(lines.back().args[1], double(0xFFFF0000u)) << "opaque red, 0xAARRGGBB";
      EXPECT_EQ(lines.back().args[3], row.points);
    }
    EXPECT_EQ(label.LomixLabel().HasLine(), row.hasLine);
  }
  EXPECT_TRUE(shown.empty()) << shown.front();
}

TEST_F(LabelEngine, SelectingAHiddenLabelDoesNothing) {
  orvtest::RecordingEntries entries;
  CTextLabel2 label;
  Place(label, 0, 0, 30);
  label.SetText(CString("Hut"));
  // SetText alone has built the engine label, so the refusal below comes from hiding and not from
  // a label without a sign.
  ASSERT_TRUE(label.IsValid());
  label.Show(0);
  label.ShowSelected(1);
  EXPECT_EQ(label.m_bSelected, 0);
  EXPECT_EQ(entries.Count("LabelSetSelection"), 0);
  label.Show(1);
  label.ShowSelected(1);
  EXPECT_EQ(label.m_bSelected, 1);
  // The recorder is not cleared in between, so a total of 1 also shows that the attempt on the
  // hidden label made no call.
  ASSERT_EQ(entries.Count("LabelSetSelection"), 1);
  EXPECT_EQ(entries.Calls("LabelSetSelection")[0].args[1], double(CLabel2::kSelectionColor));
  label.Show(0);
  label.ShowSelected(0);
  EXPECT_EQ(label.m_bSelected, 0) << "deselecting always works";
}

// FillFrameStruct is where an unreadable file shows: outside a load it leaves no image and an
// empty m_strFrameFile, while during a load both stay. Redraw is off until then, so no draw comes
// before that call.
TEST_F(LabelEngine, AFrameFileTheEngineCannotReadIsDroppedOutsideALoad) {
  const std::string frame = dir.file("wood.png");
  std::string error;
  ASSERT_TRUE(mpt::SavePngRgb(frame, framewrite::FrameImage(3, 0x203040), &error)) << error;
  struct Row {
    const char* name;
    std::string file;
    int loading;
    bool kept;
  } const rows[] = {{"a missing file", dir.file("missing.png"), 0, false},
                    {"a readable frame", frame, 0, true},
                    {"a missing file while a project loads", dir.file("missing.png"), 1, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    army.m_bLoading = row.loading;
    CTextLabel2 label;
    label.m_bRedraw = 0;
    Place(label, 0, 0, 30);
    label.SetText(CString("Gate"));
    label.SetFrame(CString(row.file.c_str()), 0);
    label.FillFrameStruct();
    EXPECT_EQ(label.GetFrameStruct().image != nullptr, row.kept);
    EXPECT_EQ(label.m_strFrameFile.IsEmpty(), !row.kept);
    if (!row.loading) {
      label.m_bRedraw = 1;
      EXPECT_EQ(label.Draw(), 1) << "drawn, with or without its frame";
      EXPECT_TRUE(label.IsValid());
    }
  }
  army.m_bLoading = 0;
}

// A new text colour rebuilds the sign, and the polygon has to let go of the old one before it
// takes the new one. With Detach(12) last it would end up without a hold.
TEST_F(LabelEngine, ALayerLabelMovesItsPolygonsHoldToTheRebuiltSign) {
  orvtest::RecordingShapes shapes;
  CTextLabel2 label;
  label.SetAttachedPolygonID(12);
  Place(label, 0, 0, 30);
  label.SetText(CString("Lot 7"));
  EXPECT_EQ(shapes.calls, (std::vector<std::string>{"Attach(12)"}));
  void* first = label.LomixLabel().GetInstance();
  label.SetTextForegroundColor(0x00FFFF);
  EXPECT_NE(label.LomixLabel().GetInstance(), nullptr);
  EXPECT_EQ(shapes.calls, (std::vector<std::string>{"Attach(12)", "Detach(12)", "Attach(12)"}));
  // The way back from an engine instance to its label has to work for the rebuilt sign too.
  EXPECT_EQ(CMoveable2::FromLomixInstance(label.LomixLabel().GetInstance()), static_cast<IArmyMan*>(&label));
  (void)first;
}

TEST_F(LabelEngine, AWhiteTextOnGreyHangsItsLineToTheGround) {
  CTextLabel2 label;
  label.m_bRedraw = 0;
  // Seen straight down in perspective, an upright line has length only away from the point below
  // the camera, so the label stands 70 metres west of the centre.
  Place(label, -70, 0, 20);
  label.SetText(CString("A"));
  label.SetTextBackgroundColor(0x404040);
  // Full opacity keeps the background at 0x40 in each channel. Mixed with the map behind it, it
  // would miss the margin of 3 used below.
  label.SetFillOpacity(1, 0);
  label.SetLineColor(0x0000FF);
  label.SetLineToGroundLength(20);
  ASSERT_EQ(label.SetRedraw(1), 1);
  Draw("text");
  const Rgba red{255, 0, 0, 255};
  auto isRed = [&](Rgba c) { return Near(c, red, 40); };
  const tBox sign = SignBox(isRed);
  // World points go in as x, height, y, so m_dY comes third. The two points differ in height
  // alone, 20 at the sign and 0 at the foot of the line.
  const orvtest::tScreenPixel anchor = orvtest::ProjectToPixel(label.m_dX, 20, label.m_dY);
  const orvtest::tScreenPixel ground = orvtest::ProjectToPixel(label.m_dX, 0, label.m_dY);
  ASSERT_GT(sign.count, 20);
  EXPECT_TRUE(sign.Contains(anchor.x, anchor.y, 1.5))
      << "anchor (" << anchor.x << ", " << anchor.y << ") outside the sign [" << sign.left << ", " << sign.right
      << "] x [" << sign.top << ", " << sign.bottom << "]";
  // The sign is the grey background with the white letter.
  const SwappedFrame f = session->Frame();
  int white = 0, background = 0;
  for (int py = sign.top; py <= sign.bottom; ++py)
    for (int px = sign.left; px <= sign.right; ++px) {
      white += Near(f.At(px, py), Rgba{255, 255, 255, 255}, 40);
      background += Near(f.At(px, py), Rgba{0x40, 0x40, 0x40, 255}, 3);
    }
  EXPECT_GT(white, 4) << "the letter shows";
  EXPECT_GT(background, white) << "on its background";
  // The line's pixels lie between the sign's anchor and the ground point.
  const double lx = std::min(anchor.x, ground.x) - 2, rx = std::max(anchor.x, ground.x) + 2;
  const double ty = std::min(anchor.y, ground.y) - 2, by = std::max(anchor.y, ground.y) + 2;
  int line = 0, stray = 0;
  for (int py = 0; py < kH; ++py)
    for (int px = 0; px < kW; ++px) {
      if (!isRed(f.At(px, py))) continue;
      ++line;
      // Tests the pixel's centre against the span between the two points, widened by 2 pixels. Red
      // anywhere else in the frame counts as stray.
      stray += !(px + 0.5 >= lx && px + 0.5 <= rx && py + 0.5 >= ty && py + 0.5 <= by);
    }
  EXPECT_GT(line, 0) << "the line shows";
  EXPECT_EQ(stray, 0);
  EXPECT_TRUE(shown.empty()) << shown.front();
}

TEST_F(LabelEngine, APictureLabelShowsItsImage) {
  const std::string png = dir.file("tile.png");
  mpt::CRgbImage image;
  image.width = image.height = 16;
  // A colour the engine's 15-bit picture textures keep exactly.
  const uint8_t colour[3] = {41, 165, 222};
  image.rgb.resize(16 * 16 * 3);
  // Five bits per channel widen to eight as v * 8 + v / 4, and all three values have that form: 5
  // gives 40 + 1 = 41, 20 gives 160 + 5 = 165 and 27 gives 216 + 6 = 222.
  for (size_t i = 0; i < image.rgb.size(); ++i) image.rgb[i] = colour[i % 3];
  std::string error;
  ASSERT_TRUE(mpt::SavePngRgb(png, image, &error)) << error;
  CPictureLabel label;
  label.m_bRedraw = 0;
  Place(label, 40, 20, 10);
  label.SetImage(CString(png.c_str()));
  ASSERT_EQ(label.SetRedraw(1), 1);
  Draw("picture");
  const tBox sign = SignBox([](Rgba) { return false; });
  ASSERT_GT(sign.count, 16);
  const orvtest::tScreenPixel anchor = orvtest::ProjectToPixel(label.m_dX, 10, label.m_dY);
  EXPECT_TRUE(sign.Contains(anchor.x, anchor.y, 1.5));
  const Rgba want{colour[0], colour[1], colour[2], 255};
  // The half added moves from pixel indices to the middle of the covered area: a box from 100 to
  // 115 spans 100 to 116, and 107.5 + 0.5 is 108.
  EXPECT_TRUE(orvtest::ColourNear(session->Frame(), orvtest::tPixel{(sign.left + sign.right) / 2.0 + 0.5,
                                                                   (sign.top + sign.bottom) / 2.0 + 0.5},
                                  want, 3));
  EXPECT_TRUE(shown.empty()) << shown.front();
}

TEST_F(LabelEngine, AFramedTextLabelDrawsItsFrameAroundTheText) {
  const std::string frame = dir.file("frame.png");
  std::string error;
  ASSERT_TRUE(mpt::SavePngRgb(frame, framewrite::FrameImage(3, 0x203040), &error)) << error;
  CTextLabel2 plain, framed;
  for (CTextLabel2* label : {&plain, &framed}) {
    label->m_bRedraw = 0;
    Place(*label, label == &plain ? -60 : 60, 0, 10);
    label->SetText(CString("Camp"));
    label->SetTextBackgroundColor(0xFF0000);
    label->SetFillOpacity(1, 0);
  }
  framed.SetFrame(CString(frame.c_str()), 0);
  ASSERT_EQ(plain.SetRedraw(1), 1);
  ASSERT_EQ(framed.SetRedraw(1), 1);
  // An unreadable frame would have emptied the name during the draw, so a name still present means
  // the file was read.
  ASSERT_STRNE(framed.m_strFrameFile, "") << "the frame was accepted";
  Draw("frame");
  const SwappedFrame f = session->Frame();
  const Rgba frameColour{0x20, 0x30, 0x40, 255};
  int left = 0, right = 0;
  // The labels stand 60 metres either side of the centre, so the half of the picture a frame pixel
  // lies in tells whose it is.
  for (int py = 0; py < kH; ++py)
    for (int px = 0; px < kW; ++px)
      if (Near(f.At(px, py), frameColour, 6)) ++(px < kW / 2 ? left : right);
  EXPECT_EQ(left, 0) << "the plain label has no frame";
  EXPECT_GT(right, 8) << "the framed label shows its frame";
  EXPECT_TRUE(shown.empty()) << shown.front();
}

TEST_F(LabelEngine, TheSharedDefaultLabelIsAHiddenTextLabel) {
  orvtest::FakeObjectTree tree;
  RegisterLabelFamilies();
  g_DefaultLabel = MakeDefaultLabel();
  auto* made = dynamic_cast<CDefaultTextLabel*>(g_DefaultLabel);
  ASSERT_NE(made, nullptr);
  void* instance = g_DefaultLabel->GetLomixInstance();
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(made->Label().LomixLabel().IsVisible(), 0);
  // It is an initialised scene object of its own, outside the tree.
  EXPECT_TRUE(made->Label().HasSerialNumber());
  EXPECT_EQ(made->Label().GetRedraw(), 1);
  EXPECT_EQ(made->Label().m_bShown, 0);
  EXPECT_TRUE(tree.added.empty());
  {
    // A picture label without an image shows the shared label, and leaves
    // it when it goes.
    CPictureLabel picture;
    Place(picture, 0, 0, 10);
    ASSERT_EQ(picture.Draw(), 1);
    EXPECT_EQ(picture.LomixLabel().GetInstance(), instance);
  }
  EXPECT_EQ(g_DefaultLabel->GetLomixInstance(), instance);
  Draw("default");
  const SwappedFrame f = session->Frame();
  int notGrey = 0;
  for (int py = 0; py < kH; ++py)
    for (int px = 0; px < kW; ++px) notGrey += !Near(f.At(px, py), kGreyRgba, 2);
  EXPECT_EQ(notGrey, 0) << "the default label stays hidden";
  // Starts recording only here, so the single LabelRemove belongs to the delete below and not to
  // the picture label that went before.
  orvtest::RecordingEntries entries;
  delete g_DefaultLabel;
  g_DefaultLabel = nullptr;
  ASSERT_EQ(entries.Count("LabelRemove"), 1) << "its engine label goes with it";
  EXPECT_EQ(entries.Calls("LabelRemove")[0].args[0], orvtest::RecordingEntries::Arg(instance));
  // The label maker and the object factory outlive the fixture, so what RegisterLabelFamilies set
  // up is taken back by hand.
  SetDefaultLabelMaker(nullptr);
  ResetObjectFactory();
  EXPECT_TRUE(shown.empty()) << shown.front();
}

// The second number of a label record indexes the text list or the bitmap list. Records 0 and 1
// find their entry 0 there, while record 2 asks for text 5 of a list with one entry and gives no
// label.
TEST_F(LabelEngine, TheLabelsSectionMakesDrawnLabelsFromTheStoresLists) {
  orvtest::FakeObjectTree tree;
  RegisterLabelFamilies();
  const std::string png = dir.file("tile.png");
  mpt::CRgbImage image;
  image.width = image.height = 8;
  image.rgb.assign(8 * 8 * 3, 200);
  std::string error;
  ASSERT_TRUE(mpt::SavePngRgb(png, image, &error)) << error;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  At(-50, 0, &x1, &y1);
  At(50, 0, &x2, &y2);
  char labels[512];
  std::snprintf(labels, sizeof labels,
                "0 = 0 0 1 %f %f 10 0 (L2Grd)  10 255 0 0 0 (Prm) 1 2 7 1 0 (Img) -1 1 2 2\n"
                "1 = 1 0 1 %f %f 10 0 (L2Grd)  0 255 255 255 0\n"
                "2 = 0 5 1 0 0 0 0\n",
                x1, y1, x2, y2);
  const std::string project = "[BITMAPS]\n0 = " + png +
                              "\n[TEXT]\n0 = 0.996094 0.996094 0.996094 0.25 0.25 0.25 <{>Arial<}> -16 0 0 0 "
                              "<{>Peak<}> (BA) 1\n[LABELS]\n" +
                              labels;
  COVProfile profile;
  ASSERT_EQ(profile.SetFile(project.data(), project.size()), 1);
  army.m_bLoading = 1;
  ASSERT_EQ(army.Load(profile, 0), 1);
  army.m_bLoading = 0;
  std::vector<CLabel2*> loaded;
  // GetObject may give null or another kind of object, and dynamic_cast turns both into null.
  // Going up through the ids puts the text label, the first record, at loaded[0].
  for (unsigned id = 1; id < 16; ++id)
    if (auto* label = dynamic_cast<CLabel2*>(army.GetObject(id))) loaded.push_back(label);
  ASSERT_EQ(loaded.size(), 2u) << "the label of a missing text is left out";
  auto* text = dynamic_cast<CTextLabel2*>(loaded[0]);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text->GetText(), "Peak");
  EXPECT_EQ(text->m_dLineLength, 10);
  auto* picture = dynamic_cast<CPictureLabel*>(loaded[1]);
  ASSERT_NE(picture, nullptr);
  EXPECT_STREQ(picture->GetImage(), png.c_str());
  EXPECT_EQ(picture->m_bNewLabel, 0) << "a label read from a record is not new";
  for (CLabel2* label : loaded) EXPECT_TRUE(label->IsValid());
  Draw("section");
  army.UnLoad();
  SetDefaultLabelMaker(nullptr);
  ResetObjectFactory();
  EXPECT_TRUE(shown.empty()) << shown.front();
}

}  // namespace
