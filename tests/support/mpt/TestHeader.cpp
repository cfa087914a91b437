/*
 * Fills the XML root of a test database with shared keys, each named by a backslash-separated
 * path.
 */
#include "tests/support/mpt/TestHeader.h"

namespace orvtest {

void FillGlobeHeader(CXMLNode* root, int maxDepth, double mpp, int maps) {
  root->SetKey("Header\\Version", 1.0);
  root->SetKey("Header\\GeoCoords\\GeoUnits", "LatLongGlobe");
  root->SetKey("Header\\GeoCoords\\x1", -180.0);
  root->SetKey("Header\\GeoCoords\\y1", -90.0);
  root->SetKey("Header\\GeoCoords\\x2", 180.0);
  root->SetKey("Header\\GeoCoords\\y2", 90.0);
  // The corners above are fixed at 360 by 180 degrees; these three values are stored as the caller
  // gives them, without a check.
  root->SetKey("Header\\MaxDepth", maxDepth);
  root->SetKey("Header\\MPP", mpp);
  root->SetKey("Header\\MapListCount", maps);
}

void FillPrivateNote(CXMLNode* root, const char* note) {
  root->SetKey("Private\\Note", note);
  root->SetAttrib("Private", "send", "0");
}

}  // namespace orvtest
