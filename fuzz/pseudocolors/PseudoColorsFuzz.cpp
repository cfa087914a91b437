// Feeds arbitrary texts to the pseudo-colour table reader: Init either
// refuses the text or keeps a range with Max above Min, and the table it
// builds is read end to end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/objects/terrainmod/Pesadu.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  CPesadu* table = new CPesadu("fuzz");
  const int rc = table->Init(text.c_str());
  if (rc != 0 && rc != -1) std::abort();
  if (rc == 0 && !(table->Max() > table->Min())) std::abort();
  if (const uint32_t* colours = table->GetPesaduData()) {
    uint32_t all = 0;
    for (int i = 0; i < CPesadu::kEntries; ++i) all |= colours[i];
    if (all >> 24) std::abort();  // entries are 0x00RRGGBB
  }
  table->Release();
  return 0;
}
