// The image loader over GIF bytes.
#include "fuzz/ImageFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return FuzzImageFile(data, size, "gif"); }
