// Header keys that the test databases share.
#pragma once

#include "wximpl/xml/XMLNode.h"

namespace orvtest {

// The global keys of a database over the whole globe: "Header\Version" 1,
// "Header\GeoCoords" (units "LatLongGlobe", corners -180, -90 and 180, 90),
// "Header\MaxDepth", "Header\MPP" and "Header\MapListCount".
void FillGlobeHeader(CXMLNode* root, int maxDepth, double mpp, int maps);

// "Private\Note" with the note, its section marked as not to be sent.
void FillPrivateNote(CXMLNode* root, const char* note);

}  // namespace orvtest
