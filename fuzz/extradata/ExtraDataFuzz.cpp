// Fuzz target of the extra-data layer list: the input is read as a list and
// as the file form. A list that reads is written and read back twice: the
// first and the last write must be the same bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/streaming/extradata/ExtraDataLayerManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  CExtraDataLayerManager first(1);
  if (first.ReadLayers(data, static_cast<int>(size), nullptr) == 1) {
    // A list read comes out in reverse order, so two rounds give the first
    // written bytes back.
    unsigned char* bytes = nullptr;
    int length = 0;
    if (!first.WriteLayers(&bytes, &length)) std::abort();
    const std::string once(reinterpret_cast<char*>(bytes), static_cast<size_t>(length));
    CExtraDataLayerManager second(1);
    if (second.ReadLayers(reinterpret_cast<const unsigned char*>(once.data()), length, nullptr) != 1) std::abort();
    if (!second.WriteLayers(&bytes, &length)) std::abort();
    const std::string twice(reinterpret_cast<char*>(bytes), static_cast<size_t>(length));
    CExtraDataLayerManager third(1);
    if (third.ReadLayers(reinterpret_cast<const unsigned char*>(twice.data()), length, nullptr) != 1) std::abort();
    if (!third.WriteLayers(&bytes, &length)) std::abort();
    if (once != std::string(reinterpret_cast<char*>(bytes), static_cast<size_t>(length))) std::abort();
    for (CExtraDataLayer* l = third.GetFirstLayer(); l; l = l->GetNext()) {
      unsigned long colour;
      l->GetTextBGColor(&colour);
      l->SetFadeLineTable(0.5, 24);
    }
  }
  // The file form: the input is the file.
  if (FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "rb")) {
    CExtraDataLayerManager fromFile(1);
    fromFile.ReadLayers(f, nullptr);
    std::fclose(f);
  }
  return 0;
}
