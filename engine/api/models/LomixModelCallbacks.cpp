// The model family's callbacks and model converter.
#include <cstring>

#include "engine/api/models/LomixModels.h"
#include "engine/streaming/download/Inet3DPool.h"

namespace {
tLomixLoadingCompleted g_loadingCompleted = nullptr;
tLomixTextureLoading g_textureLoading = nullptr;
tLomixModelConvertor g_convertor = nullptr;
}  // namespace

int LomixSetLoadingCompletedCallBack(tLomixLoadingCompleted callback) {
  g_loadingCompleted = callback;
  // The download pool keeps the one callback; the world manager's frame
  // calls it for every download that ended, failed ones included, on the
  // browser's thread.
  if (g_Inet3DPool != nullptr) g_Inet3DPool->SetLoadingCompletedCallBack(callback);
  return 0;
}

int LomixSetTextureLoadingCallBack(tLomixTextureLoading callback) {
  g_textureLoading = callback;
  return 0;
}

int LomixRegisterModelConvertor(const char* extension, tLomixModelConvertor convertor) {
  if (extension == nullptr || std::strcmp(extension, "dae") != 0) return -1;
  g_convertor = convertor;
  return 0;
}

tLomixModelConvertor LomixModelConvertor() { return g_convertor; }

void ResetLomixModels() {
  g_loadingCompleted = nullptr;
  g_textureLoading = nullptr;
  g_convertor = nullptr;
}
