// What the shape record fuzz targets share: a record written by one shape,
// read by a second and written again must from there on read and write
// back to the same text.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/objects/moveable/Moveable2.h"
#include "wximpl/string/String.h"

namespace orvfuzz {

// make() gives a fresh shape of the kind under test; aborts when the
// second writing and the third differ.
template <typename Make>
void CheckRecordRoundTrip(CMoveable2& loaded, Make make) {
  std::unique_ptr<CMoveable2> second(make());
  second->Load(loaded.GetStringToSave());
  const CString written = second->GetStringToSave();
  std::unique_ptr<CMoveable2> third(make());
  third->Load(written);
  const CString again = third->GetStringToSave();
  if (again != written) {
    std::fprintf(stderr, "written:    [%s]\nread again: [%s]\n", static_cast<const char*>(written),
                 static_cast<const char*>(again));
    std::abort();
  }
}

}  // namespace orvfuzz
