// Who frees a sky picture: one lent to the sky stays its lender's; one the
// sky took over is deleted exactly once, when another picture or none takes
// its place, when the sky's pictures are cleared, or with the sky.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/render/sky/dome/SkyObj.h"

namespace {

// Counts its deletions in the counter it is given.
class CCountedImage : public CSkyImage {
 public:
  explicit CCountedImage(int* deleted) : m_pDeleted(deleted) {}
  ~CCountedImage() override { ++*m_pDeleted; }
  int Bind() override { return 0; }

 private:
  int* m_pDeleted;
};

TEST(SkyPictureOwnership, AnAdoptedPictureIsDeletedOnceWhenReplacedOrRemoved) {
  int deleted[4] = {};
  CSkyObj sky(nullptr, 0);
  auto* first = new CCountedImage(&deleted[0]);
  sky.AdoptPlanetImage(first, kSkySun);
  EXPECT_EQ(sky.GetPlanetImage(kSkySun), first);
  sky.AdoptPlanetImage(first, kSkySun);  // the same picture again: kept
  EXPECT_EQ(deleted[0], 0);

  auto* second = new CCountedImage(&deleted[1]);
  sky.AdoptPlanetImage(second, kSkySun);
  EXPECT_EQ(deleted[0], 1);
  EXPECT_EQ(sky.GetPlanetImage(kSkySun), second);

  // A lent picture in its place frees the adopted one and is not freed.
  CCountedImage lent(&deleted[2]);
  sky.SetPlanetImage(&lent, kSkySun);
  EXPECT_EQ(deleted[1], 1);
  sky.SetPlanetImage(nullptr, kSkySun);
  EXPECT_EQ(deleted[2], 0);
  EXPECT_EQ(sky.GetPlanetImage(kSkySun), nullptr);

  auto* third = new CCountedImage(&deleted[3]);
  sky.AdoptPlanetImage(third, kSkyMoon);
  sky.SetPlanetImage(nullptr, kSkyMoon);
  EXPECT_EQ(deleted[3], 1);
  EXPECT_EQ((std::vector<int>{deleted[0], deleted[1], deleted[2], deleted[3]}), (std::vector<int>{1, 1, 0, 1}));
}

TEST(SkyPictureOwnership, ClearingOrDeletingTheSkyDeletesItsAdoptedPictures) {
  int cleared = 0, withSky = 0, outside = 0, lentCount = 0;
  CCountedImage lent(&lentCount);
  {
    CSkyObj sky(nullptr, 0);
    sky.AdoptPlanetImage(new CCountedImage(&cleared), kSkyFlareFirst);
    sky.ClearTiles();
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(sky.GetPlanetImage(kSkyFlareFirst), nullptr);

    sky.AdoptPlanetImage(new CCountedImage(&withSky), kSkyMoon);
    sky.SetPlanetImage(&lent, kSkySun);
    // A place outside the sky's pictures: deleted at once.
    sky.AdoptPlanetImage(new CCountedImage(&outside), kSkyImageCount);
    EXPECT_EQ(outside, 1);
  }
  EXPECT_EQ(withSky, 1);
  EXPECT_EQ(cleared, 1);
  EXPECT_EQ(lentCount, 0);
}

}  // namespace
