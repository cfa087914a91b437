// Composite images without the GUI: rebuilding from the members that are
// ready with the placeholder while one waits, equality by members, the
// timer's frame sequence on a counter the test moves, and line patterns.
#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/models/types/Anim3DType.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/media/bitmap/LomixBitmap.h"
#include "engine/models/texture/LomixTexture.h"
#include "engine/media/image/ImageLoader.h"
#include "engine/models/types/FrameType.h"
#include "engine/models/types/ImageTimer.h"
#include "engine/models/types/PrimLinePattern.h"
#include "engine/models/types/ResourceType.h"
#include "engine/models/types/TextType.h"
#include "engine/render/gfx/TextureManager.h"
#include "tests/engine/media/image/ImageFixtures.h"
#include "tests/support/TempDir.h"
#include "tests/support/render/NullGraphicsManager.h"
#include "tests/support/render/RecordingRenderDevice.h"
#include "wximpl/sync/LomixList.h"

namespace {

// A member that, when ready, adds frames of its size, or answers an error.
class FakeMember : public CResourceType {
 public:
  // The default width of 0 makes a ready member that is asked but adds nothing, because the loop
  // in Combine needs m_width above 0.
  explicit FakeMember(int state, int width = 0, int height = 0, int frames = 1)
      : CResourceType(8), m_width(width), m_height(height), m_frames(frames) {
    SetLoadState(state);
  }
  int Refresh() override { return 0; }
  // The count goes up before the error is looked at, so a failing call is counted too. Each bitmap
  // is handed to the composite and not deleted here.
  int Combine(Anim3DType* composite) override {
    ++combined;
    if (error) return error;
    for (int i = 0; i < m_frames && m_width > 0; ++i) {
      auto* bitmap = new CLomixBitmap(m_width, m_height, 16);
      bitmap->CreateSurface();
      composite->AddLomixBMP(bitmap);
    }
    return 0;
  }
  int combined = 0;
  int error = 0;

 private:
  int m_width, m_height, m_frames;
};

// The caller owns the list object but no extra reference to the members: nothing here calls
// AddRef. A member's creation reference passes to the composite given the list, and destroying the
// list releases no member.
CLomixList* ListOf(const std::vector<CLomixLoadable*>& members) {
  auto* list = new CLomixList;
  for (CLomixLoadable* m : members) list->AddElement(m);
  return list;
}

TEST(Composite, WaitingMembersGiveThePlaceholderUntilTheyAreReady) {
  auto* image = new FakeMember(LOAD_STATE_QUEUED, 24, 16, 3);
  auto* other = new FakeMember(LOAD_STATE_READY);  // ready, draws nothing
  Anim3DType composite;
  std::unique_ptr<CLomixList> list(ListOf({image, other}));
  ASSERT_EQ(composite.SetTypesList(list.get()), 0);
  EXPECT_EQ(composite.GetLoadState(), LOAD_STATE_QUEUED);
  EXPECT_EQ(image->combined, 0) << "a member still loading is skipped";
  EXPECT_EQ(other->combined, 1);
  // One placeholder frame stands in for the three that the waiting member would add. Its texture
  // can be drawn, yet TexturesMade stays false until the real frames are in.
  EXPECT_EQ(composite.FrameCount(), 1);
  EXPECT_EQ(composite.FrameWidth(), kPlaceholderSide);
  EXPECT_EQ(composite.FrameHeight(), kPlaceholderSide);
  ASSERT_NE(composite.Texture(0), nullptr);
  EXPECT_EQ(composite.Texture(0)->m_nWidth, kPlaceholderSide);
  EXPECT_FALSE(composite.TexturesMade());
  EXPECT_EQ(composite.FindWaitingResourse(), image);

  image->SetLoadState(LOAD_STATE_READY);
  // The rebuild asks the members again and replaces the placeholder: three frames are left, not
  // four, and the size is now the member's 24 x 16.
  ASSERT_EQ(composite.Refresh(), 0);
  EXPECT_EQ(composite.GetLoadState(), LOAD_STATE_READY);
  EXPECT_EQ(composite.FrameCount(), 3);
  EXPECT_EQ(composite.FrameWidth(), 24);
  EXPECT_EQ(composite.FrameHeight(), 16);
  EXPECT_TRUE(composite.TexturesMade());
  ASSERT_NE(composite.Texture(2), nullptr);
  // Frames are numbered from 0, so with three of them index 3 is past the end and gives null.
  EXPECT_EQ(composite.Texture(3), nullptr);
  EXPECT_EQ(composite.GetBitmapCount(), 0) << "the bitmaps are freed once the textures are made";
  EXPECT_EQ(composite.FindWaitingResourse(), nullptr);
  composite.SetScale(1, 1, 1);
  // The vertical scale carries the picture's proportions: a scale of 1 for a 24 x 16 frame becomes
  // 16 / 24, about 0.667.
  EXPECT_DOUBLE_EQ(composite.ScaleY(), 16.0 / 24.0);

  // This member is second in the list, so the first has already added its frames when the error
  // stops the rebuild. Refresh passes the member's own code on unchanged.
  other->error = LOMIX_COULD_NOT_LOAD_ANIM;
  EXPECT_EQ(composite.Refresh(), LOMIX_COULD_NOT_LOAD_ANIM) << "a member's error comes back at once";
}

// A device whose textures may hold several surfaces: the surfaces made and
// those given mip-maps.
class CSurfaceCounter : public CTextureManager {
 public:
  // Both overloads draw from one counter, so every surface gets its own name. The first name is 1,
  // so 0 is never handed out.
  TextureName CreateTexture(int, int, const uint8_t*) override { return ++made; }
  TextureName CreateTexture(int, int, const uint8_t*, int, int, int, int) override { return ++made; }
  void SetTexture(TextureName) override {}
  int ReleaseTexture(TextureName) override { return 0; }
  int ReleaseUnusedTextures(int) override { return 0; }
  int IsTerrainTexturesEnabled() override { return 0; }
  int CreateMipMap(TextureName name) override {
    mipMapped.push_back(name);
    return 0;
  }
  TextureName made = 0;
  std::vector<TextureName> mipMapped;
};

class CompositeOnADevice : public ::testing::Test {
 protected:
  void SetUp() override {
    device.textureManager = &textures;
    gm.m_pRenderDevice = &device;
    gm.m_MaxTexWidth = gm.m_MaxTexHeight = 16;  // a 24-pixel frame takes two surfaces
    g_pGraphicsManager = &gm;
  }
  // The manager is unpublished before its device is taken away, so no code finds a published
  // manager without a device. Members are destroyed in reverse order, textures and device before
  // gm, so gm must not keep the pointer.
  void TearDown() override {
    g_pGraphicsManager = nullptr;
    gm.m_pRenderDevice = nullptr;  // the test's own
  }
  orvtest::CNullGraphicsManager gm;
  orvtest::CRecordingRenderDevice device;
  CSurfaceCounter textures;
};

// The placeholder and the line pattern are made in the device's texture
// depth, whatever the composites' own.
TEST_F(CompositeOnADevice, PlaceholderAndPatternTakeTheDevicesTextureDepth) {
  for (int depth : {16, 32}) {
    gm.m_TextureDepth = depth;
    Anim3DType composite;
    // The caller owns the returned bitmap, hence the unique_ptr.
    std::unique_ptr<CLomixBitmap> placeholder(composite.MakeTranparentBMP());
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->m_bpp, depth);
    EXPECT_EQ(DeviceTextureDepth(), depth);
  }
  // With no graphics manager published there is no device to ask, and the depth falls back to the
  // composites' own.
  g_pGraphicsManager = nullptr;
  EXPECT_EQ(DeviceTextureDepth(), kCompositeBitmapDepth);
  g_pGraphicsManager = &gm;
}

TEST_F(CompositeOnADevice, MipMapsAreMadeForTheFirstSurfaceOfEveryFrame) {
  Anim3DType composite;
  std::unique_ptr<CLomixList> list(ListOf({new FakeMember(LOAD_STATE_READY, 24, 16, 2)}));
  ASSERT_EQ(composite.SetTypesList(list.get()), 0);
  // At a limit of 16, a 24-pixel width needs two surfaces across. Without this, the check below
  // could not tell the first surface of a frame from all of its surfaces.
  ASSERT_EQ(composite.Texture(0)->GetSurfacesX(), 2);
  composite.CreateMipMap();
  EXPECT_EQ(textures.mipMapped,
            (std::vector<TextureName>{composite.Texture(0)->Surface(0), composite.Texture(1)->Surface(0)}));
}

// Two frames are used so that a setting applied to the first texture alone would be noticed.
TEST_F(CompositeOnADevice, TextSettingsReachEveryFrameTexture) {
  Anim3DType composite;
  std::unique_ptr<CLomixList> list(ListOf({new FakeMember(LOAD_STATE_READY, 24, 16, 2)}));
  ASSERT_EQ(composite.SetTypesList(list.get()), 0);
  _LomixLabel label{};
  label.backRed = 1;
  label.backOpacity = 0.5;
  CTextType text(&label);
  composite.SetTextParam(&text);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(composite.Texture(i)->m_dBgAlpha, 0.5);
    EXPECT_EQ(composite.Texture(i)->m_nBgColor, text.BackgroundArgb());
    EXPECT_EQ(composite.Texture(i)->m_nLineHeight, text.LineHeight());
  }
  // The opacity is the top byte and is cut, not rounded: 0.5 * 255 = 127.5 gives 0x7F. Full red
  // gives 0xFF in the next byte, and green and blue stay 0.
  EXPECT_EQ(text.BackgroundArgb(), 0x7FFF0000u);
}

TEST(Composite, EqualByMembersInAnyOrderAndReleasesThem) {
  auto* a = new FakeMember(LOAD_STATE_READY);
  auto* b = new FakeMember(LOAD_STATE_READY);
  auto* c = new FakeMember(LOAD_STATE_READY);
  a->AddRef();  // the test's own references, beside the composite's
  b->AddRef();
  {
    Anim3DType composite;
    std::unique_ptr<CLomixList> members(ListOf({a, b}));
    ASSERT_EQ(composite.SetTypesList(members.get()), 0);
    // The lists differ from {a, b} in one way each: order, a member too many, a member too few,
    // and the same count with one member exchanged. The last shows that comparing counts is not
    // enough.
    std::unique_ptr<CLomixList> reversed(ListOf({b, a})), more(ListOf({a, b, c})), fewer(ListOf({a})),
        other(ListOf({a, c}));
    EXPECT_EQ(composite.CompareTypesList(reversed.get()), 1);
    EXPECT_EQ(composite.CompareTypesList(more.get()), 0);
    EXPECT_EQ(composite.CompareTypesList(fewer.get()), 0);
    EXPECT_EQ(composite.CompareTypesList(other.get()), 0);
    EXPECT_EQ(composite.DependsOn(b), 1);
    EXPECT_EQ(composite.DependsOn(c), 0);
    // The position counts from 1, so b in second place gives 2, which leaves 0 free to mean not
    // found or null.
    EXPECT_EQ(composite.FindInTypeList(b), 2);
    EXPECT_EQ(composite.FindInTypeList(nullptr), 0);
  }
  // Release answers the references left. Creation and AddRef made two, and the composite's
  // destructor took one, so this last release reaches 0.
  EXPECT_EQ(a->Release(), 0) << "the composite gave its reference back";
  EXPECT_EQ(b->Release(), 0);
  // c was only ever in lists used for comparing, so its creation reference is still the test's to
  // give back.
  c->Release();
}

TEST(FrameType, TheFullPathJoinsFolderAndNameWithOneSlash) {
  struct Case {
    const char* folder;
    const char* name;
    const char* path;  // null: no path kept
  } cases[] = {
      {"/f", "a.png", "/f/a.png"},
      {"/f/", "a.png", "/f/a.png"},
      {"C:\\f\\", "a.png", "C:\\f\\a.png"},
      {"", "a.png", "/a.png"},
      {"", "<img src=a>", "<img src=a>"},  // inline content stays whole
      {"/f", "", nullptr},
  };
  for (const Case& c : cases) {
    CFrameType frame(c.folder, c.name);
    // The test makes none of these files: the ready state here says that a path was kept, not that
    // an image can be read. Without a name there is no path, and Refresh then succeeds without
    // making one.
    if (c.path) {
      EXPECT_STREQ(frame.FullPath(), c.path) << c.folder << " " << c.name;
      EXPECT_EQ(frame.GetLoadState(), LOAD_STATE_READY) << c.name;
    } else {
      EXPECT_EQ(frame.FullPath(), nullptr);
      EXPECT_EQ(frame.GetLoadState(), LOAD_STATE_NOTHING);
      EXPECT_EQ(frame.Refresh(), 0);
      EXPECT_EQ(frame.FullPath(), nullptr);
    }
  }
}

TEST(FrameType, EveryFrameOfAnAnimationBecomesACompositeFrame) {
  orvtest::TempDir dir;
  std::vector<imagetest::GifFrame> frames(3);
  for (size_t i = 0; i < frames.size(); ++i) {
    frames[i].width = 6, frames[i].height = 4, frames[i].delay = 20;
    // 6 x 4 pixels need 24 indices. Frame i is filled with palette entry 1 + i, so the three
    // frames are plain red, green and blue.
    frames[i].indices.assign(24, uint8_t(1 + i));
  }
  const imagetest::Bytes gif =
      imagetest::EncodeGif(6, 4, {0, 0, 0, 250, 0, 0, 0, 250, 0, 0, 0, 250}, frames, true);
  ASSERT_TRUE(orvtest::WriteFile(dir.file("spin.gif"), std::string(gif.begin(), gif.end())));

  auto* frame = new CFrameType(dir.path().c_str(), "spin.gif");
  Anim3DType composite;
  std::unique_ptr<CLomixList> members(ListOf({frame}));
  ASSERT_EQ(composite.SetTypesList(members.get()), 0);
  EXPECT_EQ(composite.GetLoadState(), LOAD_STATE_READY);
  EXPECT_EQ(composite.FrameCount(), 3);
  EXPECT_EQ(composite.FrameWidth(), 6);
  EXPECT_EQ(composite.FrameHeight(), 4);
  // The table has two entries more than there are frames; the check below reads only the first
  // three. They are running sums of the delays: 20, 20 + 20 = 40, 40 + 20 = 60.
  ASSERT_EQ(composite.FrameEndTimesCount(), 5);
  EXPECT_EQ(std::vector<int32_t>(composite.FrameEndTimes(), composite.FrameEndTimes() + 3),
            (std::vector<int32_t>{20, 40, 60}));
  EXPECT_EQ(composite.Path(), dir.path());
  EXPECT_EQ(composite.Desc(), "spin.gif");

  // A rebuild reads the file again; one that is gone is the loader's error.
  ASSERT_EQ(composite.Refresh(), 0);
  // Still three, not six: a rebuild drops the old frames before it takes the new ones.
  EXPECT_EQ(composite.FrameCount(), 3);
  std::filesystem::remove(dir.file("spin.gif"));
  EXPECT_EQ(composite.Refresh(), LOMIX_ERR_LOAD_FAILED);
}

// A counter the test moves, 1000 counts a second.
struct ManualCounter {
  // The count starts far from zero, so a timer that took the raw count for elapsed time would
  // fail.
  int64_t now = 5000000;
  CImageTimer::Counter Get() {
    // The function holds a pointer to this object, so the counter must outlive each timer built on
    // it. At 1000 counts a second, one count is one millisecond.
    return {[this] { return now; }, 1000};
  }
};

// The bitmaps are added directly, with no members and no delay table; a test that needs timing
// calls SetDelay itself.
std::unique_ptr<Anim3DType> ThreeFrames() {
  auto composite = std::make_unique<Anim3DType>();
  for (int i = 0; i < 3; ++i) composite->AddLomixBMP(new CLomixBitmap(4, 4, 16));
  return composite;
}

TEST(ImageTimer, FramesOfATenthOfASecondLoop) {
  auto composite = ThreeFrames();
  // Delays are in hundredths of a second: 10 for each frame gives ends of 10, 20 and 30, a loop of
  // 300 ms.
  composite->SetDelay(10);
  ASSERT_EQ(composite->FrameEndTimesCount(), 5);
  EXPECT_EQ(composite->FrameEndTimes()[2], 30);
  ManualCounter counter;
  CImageTimer timer(composite.get(), counter.Get());
  const int64_t start = counter.now;
  struct Step {
    int64_t ms;
    int frame;
  } steps[] = {{0, 0},   {50, 0},  {99, 0},  {100, 1}, {199, 1}, {200, 2}, {299, 2},
               {300, 0}, {350, 0}, {400, 0}, {401, 1}, {500, 2}, {601, 0}, {701, 1}};
  // One timer takes all the steps in rising time, so each reading builds on the state left by the
  // one before. Frame 1 shows at exactly 100 ms in the first round, but in the second 400 ms is
  // still frame 0 and 401 ms is frame 1.
  for (const Step& s : steps) {
    counter.now = start + s.ms;
    EXPECT_EQ(timer.GetCurrentFrame(), s.frame) << s.ms << " ms";
  }
  timer.Restart();
  // Without the restart, 5000 ms would be 200 ms into a 300 ms loop and show frame 2. The first
  // reading after a restart becomes the new zero, so 150 ms later frame 1 shows.
  counter.now = start + 5000;
  EXPECT_EQ(timer.GetCurrentFrame(), 0) << "a restart starts again";
  counter.now += 150;
  EXPECT_EQ(timer.GetCurrentFrame(), 1);
}

TEST(ImageTimer, DelaysOfZeroAndNoTableAtAll) {
  auto tenths = ThreeFrames();
  tenths->SetDelay(0);
  // A delay of 0 is taken as 10, a tenth of a second, so the ends still rise and the loop has a
  // length.
  EXPECT_EQ(tenths->FrameEndTimes()[0], 10);
  EXPECT_EQ(tenths->FrameEndTimes()[1], 20);

  // Without a table every frame ends at one second: the first one shows.
  auto untimed = ThreeFrames();
  ManualCounter counter;
  CImageTimer timer(untimed.get(), counter.Get());
  const int64_t start = counter.now;
  for (int64_t ms : {0, 999, 1000, 1500, 2500}) {
    counter.now = start + ms;
    EXPECT_EQ(timer.GetCurrentFrame(), 0) << ms << " ms";
  }

  // A year on, whole periods are skipped at once.
  tenths->SetDelay(10);
  CImageTimer late(tenths.get(), counter.Get());
  const int64_t begun = counter.now;
  // This first reading sets the timer's zero; without it the year below would not count as
  // elapsed.
  late.GetCurrentFrame();
  // A year is 31,536,000,000 ms, exactly 105,120,000 loops of 300 ms. The 250 ms left over fall in
  // the third frame, index 2.
  counter.now = begun + 1000L * 3600 * 24 * 365 + 250;
  EXPECT_EQ(late.GetCurrentFrame(), 2);

  // With no frames at all, the timer still answers index 0, so a caller must check the decal for
  // null rather than rely on the index.
  Anim3DType empty;
  CImageTimer none(&empty, counter.Get());
  none.GetCurrentFrame();
  counter.now += 10;
  EXPECT_EQ(none.GetCurrentFrame(), 0);
  EXPECT_EQ(none.GetCurrentDecal(), nullptr);
}

// Whether column x of the pattern's bitmap is drawn, every row alike.
std::vector<bool> Columns(const CPrimLinePattern& pattern) {
  const CLomixBitmap* bitmap = pattern.GetBitmap(0);
  std::vector<bool> columns;
  for (int x = 0; x < CPrimLinePattern::kWidth; ++x) {
    uint16_t first = 0;
    // Pixels are two bytes each, copied out with memcpy so that the byte pointer need not be
    // aligned. Rows are stepped by m_pitch, which may be more than the width in bytes.
    std::memcpy(&first, bitmap->m_data + 2 * x, 2);
    for (int y = 1; y < CPrimLinePattern::kHeight; ++y) {
      uint16_t v = 0;
      std::memcpy(&v, bitmap->m_data + y * bitmap->m_pitch + 2 * x, 2);
      EXPECT_EQ(v, first) << x << "," << y;
    }
    EXPECT_TRUE(first == 0 || first == 0xFFFF) << x;
    columns.push_back(first != 0);
  }
  return columns;
}

// In these cases bit n lands on column (32 - n) % 32: bit 0 on 0, bit 31 on 1, bit 30 on 2 and bit
// 1 on 31.
TEST(LinePattern, BitZeroIsTheFirstColumnAndBitThirtyOneTheSecond) {
  struct Case {
    const char* what;
    unsigned long pattern;
    std::vector<int> set;
  } cases[] = {
      {"bit 0", 0x1ul, {0}},
      {"bit 31", 0x80000000ul, {1}},
      {"bit 1", 0x2ul, {31}},
      {"bits 0 and 30", 0x40000001ul, {0, 2}},
  };
  for (const Case& c : cases) {
    CPrimLinePattern pattern(c.pattern);
    EXPECT_EQ(pattern.GetLoadState(), LOAD_STATE_READY) << c.what;
    // The pattern keeps its bitmap after its texture is made, unlike a composite built from
    // members, and Columns reads that bitmap.
    ASSERT_EQ(pattern.GetBitmapCount(), 1) << c.what;
    ASSERT_NE(pattern.Texture(0), nullptr) << c.what;
    std::vector<bool> expected(CPrimLinePattern::kWidth, false);
    for (int x : c.set) expected[size_t(x)] = true;
    EXPECT_EQ(Columns(pattern), expected) << c.what;
    EXPECT_EQ(pattern.Compare(c.pattern), 1);
    // Flipping bit 2 always gives another value, whatever the case's pattern is.
    EXPECT_EQ(pattern.Compare(c.pattern ^ 4), 0);
    EXPECT_EQ(pattern.MemberCount(), 0);
  }
}

}  // namespace
