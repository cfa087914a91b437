// Decodes arbitrary text with Str2Bin under a few alphabets. A text that
// decodes must encode again to a text that decodes to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "wximpl/encoding/BinStr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int seed = size > 0 ? static_cast<int>(data[0] % 4) * 977 : 0;
  // The decoder takes a zero-terminated text: an exact heap copy, so that a
  // read past the end shows under AddressSanitizer.
  char* text = static_cast<char*>(std::malloc(size + 1));
  if (!text) return 0;
  if (size) std::memcpy(text, data, size);
  text[size] = 0;

  BinStr b;
  b.MakeKey(seed);
  for (int zero = 0; zero < 2; ++zero) {
    char* bytes = nullptr;
    int length = 0;
    if (b.Str2Bin(text, &bytes, &length, zero)) {
      if (length < 0 || (length > 0 && !bytes)) std::abort();
      char* again = nullptr;
      if (!b.Bin2Str(bytes, length, &again)) std::abort();
      char* back = nullptr;
      int backLength = -1;
      if (!b.Str2Bin(again, &back, &backLength, 0) || backLength != length ||
          (length > 0 && std::memcmp(back, bytes, static_cast<size_t>(length)) != 0))
        std::abort();
      BinStr::Release(back);
      BinStr::Release(again);
    } else if (bytes) {
      std::abort();
    }
    BinStr::Release(bytes);
  }
  std::free(text);
  return 0;
}
