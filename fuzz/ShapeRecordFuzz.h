// What the shape record fuzz targets share: a record written by one shape,
// read by a second and written again must from there on read and write
// back to the same text, every part of it.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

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
  const std::string a = static_cast<const char*>(again), w = static_cast<const char*>(written);
  if (a != w) {
    std::fprintf(stderr, "written:    [%s]\nread again: [%s]\n", static_cast<const char*>(written),
                 static_cast<const char*>(again));
    std::abort();
  }
}

}  // namespace orvfuzz
