/*
 * Entry points that prepare model files for streaming and hand level-of-detail work to the
 * graphics manager. Preparation works on one pair of name lists shared through
 * GetPrepareStreamParam: they are emptied, filled by the lister for the model's format, and only
 * then is PrepareStream called. The level-of-detail calls do not touch those lists and pass the
 * graphics manager's results through unchanged.
 */
#include "engine/api/graphics/LomixStreams.h"

#include <cstring>

#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/media/package/ModelPackage.h"
#include "engine/models/readers/flt/FLTParser.h"
#include "engine/render/gfx/GraphicsManager.h"
#include "engine/streaming/mpt/StreamPrepare.h"

namespace {

constexpr int kStreamDirectX = 1;
constexpr int kStreamOpenFlight = 2;
constexpr int kStreamFromPath = 3;
// The cast turns the top bit into the negative int -2147483648, so a caller's int with the same
// bit pattern matches the case label.
constexpr int kStreamPackage = static_cast<int>(0x80000000u);

constexpr int kLodBuild = 1;
constexpr int kLodCopy = 4;
constexpr int kLodUnpack = static_cast<int>(0x80000000u);

void ClearStreamLists(tPrepareStreamParam* p) {
  std::memset(p->pNameList, 0, PREPARE_NAME_LIST_SIZE);
  std::memset(p->pNameListAbs, 0, PREPARE_NAME_LIST_SIZE);
  *p->pNameListOff = 0;
  *p->pNameListOffAbs = 0;
}

}  // namespace

int LomixPrepareStream(int kind, char* path, char* target, void* context) {
  tPrepareStreamParam* lists = GetPrepareStreamParam();
  // Emptied before the switch, so names from an earlier call cannot mix with this model's, and the
  // early return below leaves clean lists too.
  ClearStreamLists(lists);
  int rc = 0;
  switch (kind) {
    case kStreamDirectX:
      // Returns directly, because the common exit would turn this code into
      // LOMIX_ERR_PREPARE_FAILED.
      if (g_pGraphicsManager == nullptr) return LOMIX_WORLD_NOT_INITIALIZED;
      rc = g_pGraphicsManager->CreateXFileList(path);
      if (rc == 0) rc = PrepareStream(target, nullptr, 0);
      break;
    case kStreamOpenFlight:
      rc = path ? CreateFLTFileList(path, context, lists->pNameList, lists->pNameListOff, lists->pNameListAbs,
                                    lists->pNameListOffAbs, PREPARE_NAME_LIST_SIZE, PREPARE_NAME_LIST_SIZE)
                : LOMIX_ERR_PREPARE_FAILED;
      if (rc == 0) rc = PrepareStream(target, nullptr, 0);
      break;
    case kStreamFromPath:
      rc = PrepareStream(target, path, 0);
      break;
    case kStreamPackage:
      rc = target && path ? UnCompressAllFiles(target, path, nullptr) : LOMIX_ERR_PREPARE_FAILED;
      break;
    default:
      rc = LOMIX_ERR_PREPARE_FAILED;
  }
  if (rc == 0) return 0;
  // A list cut short by the failure would name files of a model that
  // cannot be read: the lists stay empty.
  ClearStreamLists(lists);
  return LOMIX_ERR_PREPARE_FAILED;
}

int LomixPrepareStreamLOD(int kind, char** names, char* a, char* b, double* distances, int* count, int p1, int p2,
                          int p3, int p4, char** out) {
  if (g_pGraphicsManager == nullptr || names == nullptr) return -1;
  switch (kind) {
    case kLodBuild:
      return g_pGraphicsManager->CreateLODXFile(names, a, b, distances, count, p1, p2, p3, p4, out);
    case kLodCopy:
      // The copy is not given out, so it is nulled here and the caller cannot mistake an old
      // pointer for a result.
      if (out != nullptr) *out = nullptr;
      return g_pGraphicsManager->CopyLODXFile(names[0], a);
    case kLodUnpack:
      if (out != nullptr) *out = nullptr;
      return g_pGraphicsManager->UncompressLODXFile(names[0], a);
    default:
      return -1;
  }
}

int LomixLODReleaseBuffer() { return g_pGraphicsManager ? g_pGraphicsManager->ReleaseLODBuffer() : -1; }
