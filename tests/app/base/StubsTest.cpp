// The stand-in services: URL names that are not downloaded, XML documents
// that are never made (and nothing shown), and the coordinate-system
// calculator's fixed answers that leave every record as prepared.
#include <gtest/gtest.h>

#include <cstring>

#include "app/base/shared/Messages.h"
#include "app/base/stubs/GeoCalc.h"
#include "app/base/stubs/UrlCache.h"
#include "app/base/stubs/XmlDom.h"
#include "platform/dialogs/MessageBoxPresenter.h"

namespace {

TEST(UrlCache, NamesOtherThanWebUrlsComeBackUnchanged) {
  CUrlCache cache(16);
  for (const char* name : {"ftp://example.org/site.fly", "/home/user/site.fly", "C:\\maps\\site.fly", "",
                           "httpx://example.org/a.fly", "file:///tmp/a.fly"}) {
    SCOPED_TRACE(name);
    EXPECT_STREQ(cache.GetOvhPath(name), name);
  }
  CString url("kept");
  EXPECT_EQ(cache.GetUrlFromPath("x", url), 0);
  EXPECT_STREQ(url, "kept");
  EXPECT_EQ(cache.IsOvhFromInternet(), 0);
  EXPECT_TRUE(cache.GetLocal("x", 1).IsEmpty());
}

TEST(XmlDom, NoDocumentIsMadeAndNothingIsShown) {
  int shown = 0;
  SetMessageBoxPresenter([&](const char*, const char*, long) {
    ++shown;
    return 0;
  });
  for (int flags : {0, 2, 4, 6, 8, 14}) {
    SCOPED_TRACE(flags);
    EXPECT_EQ(static_cast<IXMLDOMDocument2*>(CreateXMLDOMDocument(flags)), nullptr);
  }
  EXPECT_EQ(shown, 0);
  // The variant nothing calls reports the missing interface when asked to.
  EXPECT_EQ(static_cast<IXMLDOMDocument2*>(CreateXMLDOMDocument2(4)), nullptr);
  EXPECT_EQ(shown, 1);
  SetMessageBoxPresenter(nullptr);
}

TEST(GeoCalc, FixedAnswersLeaveEveryRecordAsPrepared) {
  XYPT in{1.0, 2.0};
  XYPT out{3.0, 4.0};
  EXPECT_EQ(GeoCalc_CoordSysConvertXy(1, &in, 2, &out), 1);
  EXPECT_EQ(out.x, 3.0);
  EXPECT_EQ(out.y, 4.0);
  LATLONPT ll{5.0, 6.0};
  EXPECT_EQ(GeoCalc_CoordSysToLatLong(1, &in, &ll), 1);
  EXPECT_EQ(ll.lat, 5.0);
  EXPECT_EQ(ll.lon, 6.0);
  EXPECT_EQ(GeoCalc_CoordSysFromLatLong(1, &ll, &out), 1);
  EXPECT_EQ(out.x, 3.0);
  int open = 7;
  EXPECT_EQ(GeoCalc_DBIsOpen(1, &open), 1);
  EXPECT_EQ(open, 7);
  char text[8] = "kept";
  EXPECT_EQ(GeoCalc_MGRSFromLatLong(1, &ll, text), 1);
  EXPECT_STREQ(text, "kept");
  EXPECT_EQ(GeoCalc_CoordSysRead(1, nullptr), 0);
  EXPECT_EQ(GeoCalc_DlgCoordSys(1, nullptr, "Choose", 1, 0), 0);
  EXPECT_EQ(GeoCalc_DBConnect("geocalc.dat"), 0);
}

}  // namespace
