// The texture lister of OpenFlight files, for stream preparation.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/lomix/LomixGlobals.h"
#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/models/readers/flt/FLTParser.h"
#include "engine/models/readers/flt/FLTRecords.h"

namespace {

using flt::F64;
using flt::U16;
using flt::U32;

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

bool IsSep(char c) { return c == '/' || c == '\\'; }

// The full path and the listed name of a texture of a model in folder F.
void TextureNames(const std::string& F, const std::string& texture, std::string* full, std::string* name) {
  // F ends in a separator or is empty, so the parts are simply joined. With F "m\" the textures
  // ".\t\a.rgb" and "t\a.rgb" both give the file "m\t\a.rgb" and the name ".\t\a.rgb", while
  // "..\t\a.rgb" gives "m\..\t\a.rgb" and the bare name "a.rgb".
  const size_t sep = texture.find_last_of("/\\");
  const bool rooted = !texture.empty() && IsSep(texture[0]);
  std::string D = sep == std::string::npos ? "" : texture.substr(0, sep + 1);
  const std::string NX = sep == std::string::npos ? texture : texture.substr(sep + 1);
  // A path from the root is kept only when that file exists on this machine; otherwise the bare
  // name is tried beside the model.
  if (rooted) {
    *full = Exists(texture) ? texture : F + NX;
    *name = NX;
  } else if (D.empty() || (D.size() == 2 && D[0] == '.' && IsSep(D[1]))) {
    *full = F + NX;
    *name = NX;
  } else if (D.size() > 2 && D[0] == '.' && IsSep(D[1])) {
    *full = F + D.substr(2) + NX;
    *name = D + NX;
  } else if (D.size() >= 3 && D[0] == '.' && D[1] == '.' && IsSep(D[2])) {
    *full = F + D + NX;
    *name = NX;
  } else {
    *full = F + D + NX;
    *name = ".\\" + D + NX;
  }
}

// True when the range from the double at 24 to the one at 16 includes zero: 0 to 500 passes, 500
// to 1000 does not. Reading up to byte 32 relies on the minimum length SplitRecords enforces.
bool LodVisible(const unsigned char* q) { return F64(q + 24) <= 0.0 && 0.0 <= F64(q + 16); }

// The two lists of CreateFLTFileList, with their sizes and the result code.
struct tLists {
  char* names;
  int* namesUsed;
  size_t namesSize;
  char* paths;
  int* pathsUsed;
  size_t pathsSize;
  // Set by the first failed append; from then on CallBack does nothing, since the texture walk
  // offers it no way to stop.
  int code = 0;
};

// Appends the text and a zero byte when it fits below the limit.
bool Append(char* list, int* used, size_t size, const std::string& text) {
  const size_t at = size_t(*used < 0 ? 0 : *used);
  // at is compared first so that size - at cannot wrap. The zero byte counts too: from 10 of 16
  // bytes, "a.rgb" takes the last 6, and a longer name is refused with the list unchanged.
  if (at > size || text.size() + 1 > size - at) return false;
  std::memcpy(list + at, text.c_str(), text.size() + 1);
  *used = int(at + text.size() + 1);
  return true;
}

void CallBack(const char* full, const char* name, int, void* data) {
  tLists* l = static_cast<tLists*>(data);
  if (l->code != 0) return;
  const size_t namesSize = std::min(l->namesSize, kFltNamesLimit);
  if (!Append(l->names, l->namesUsed, namesSize, name)) {
    char text[64];
    std::snprintf(text, sizeof text, "Name list too long %d\n", *l->namesUsed);
    SetLomixD3DError(LOMIX_ERR_CANNOT_CREATE, text);
    l->code = LOMIX_ERR_CANNOT_CREATE;
    return;
  }
  if (!Append(l->paths, l->pathsUsed, l->pathsSize, full)) {
    SetLomixD3DError(LOMIX_ERR_CANNOT_CREATE, "Path list too long\n");
    l->code = LOMIX_ERR_CANNOT_CREATE;
  }
}

}  // namespace

int GetFLTTexturesFromBytes(const void* bytes, size_t size, const std::string& folder, tFltTextureCallback callback,
                            void* data) {
  const unsigned char* b = static_cast<const unsigned char*>(bytes);
  std::vector<flt::tRecord> records;
  std::string why;
  // The whole file is split before the walk, so a malformed record yields -1 without one callback.
  // Too deep a push is found only during the walk, when callbacks may already have run.
  if (!b || !flt::SplitRecords(b, size, &records, &why)) return -1;
  struct tTexture {
    std::string name;
    int32_t pattern;
    bool used;
  };
  std::vector<tTexture> textures;
  flt::Levels levels;
  for (const flt::tRecord& r : records) {
    const unsigned char* q = b + r.at;
    switch (r.opcode) {
      case flt::kPush:
        if (!levels.Push()) return -1;
        break;
      case flt::kPop: levels.Pop(); break;
      // The flag lands on the current level and the next push copies it down, which hides the
      // faces below a rejected level of detail.
      case flt::kLevelOfDetail: levels.Set(LodVisible(q)); break;
      case flt::kTexturePalette:
        // The name may fill its 200 bytes without a zero byte, hence the bounded length.
        textures.push_back({std::string(reinterpret_cast<const char*>(q + 4), strnlen(reinterpret_cast<const char*>(q + 4), 200)),
                            int32_t(U32(q + 204)), false});
        break;
      case flt::kFace: {
        if (!levels.Visible()) break;
        const int16_t pattern = int16_t(U16(q + 28));
        if (pattern == -1) break;
        // The first palette entry with the pattern wins, and its used flag keeps later faces from
        // reporting it again. An entry is found only if its record came before the face.
        for (tTexture& t : textures) {
          if (t.pattern != pattern) continue;
          if (!t.used && callback) {
            std::string full, name;
            TextureNames(folder, t.name, &full, &name);
            callback(full.c_str(), name.c_str(), 0, data);
          }
          t.used = true;
          break;
        }
        break;
      }
      default: break;
    }
  }
  return 0;
}

int GetFLTTextures(const char* path, tFltTextureCallback callback, int /*mode*/, void* data) {
  if (!path) return -1;
  const std::vector<unsigned char> bytes = flt::ReadWholeFile(path);
  if (bytes.empty()) return -1;
  const std::string p(path);
  const size_t sep = p.find_last_of("/\\");
  const std::string folder = sep == std::string::npos ? "" : p.substr(0, sep + 1);
  return GetFLTTexturesFromBytes(bytes.data(), bytes.size(), folder, callback, data);
}

int CreateFLTFileList(const char* path, void*, char* names, int* namesUsed, char* paths, int* pathsUsed,
                      size_t namesSize, size_t pathsSize) {
  if (!path || !names || !namesUsed || !paths || !pathsUsed) return LOMIX_ERR_PREPARE_FAILED;
  const std::string p(path);
  size_t sep = p.find_last_of('\\');
  if (sep == std::string::npos) sep = p.find_last_of('/');
  if (sep == std::string::npos) return LOMIX_ERR_PREPARE_FAILED;
  tLists lists{names, namesUsed, namesSize, paths, pathsUsed, pathsSize};
  // The model itself goes into both lists ahead of its textures. Appending continues from the
  // caller's counters, so entries already there are kept.
  if (!Append(names, namesUsed, std::min(namesSize, kFltNamesLimit), p.substr(sep + 1)) ||
      !Append(paths, pathsUsed, pathsSize, p)) {
    SetLomixD3DError(LOMIX_ERR_CANNOT_CREATE, "Name list too long\n");
    return LOMIX_ERR_CANNOT_CREATE;
  }
  g_LomixD3DErrorCode = 0;
  if (GetFLTTextures(path, &CallBack, 0, &lists) != 0) {
    char text[1400];
    std::snprintf(text, sizeof text, "FLT file %s wrong or corrupted\n", path);
    SetLomixD3DError(LOMIX_ERR_PREPARE_FAILED, text);
    return LOMIX_ERR_PREPARE_FAILED;
  }
  return lists.code;
}
