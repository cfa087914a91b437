#include "engine/models/mesh/LoadMeshBuilder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/lomix/LomixGlobals.h"
#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/media/package/ModelPackage.h"
#include "engine/models/loadable/LomixTypesManager.h"
#include "engine/models/mesh/MeshParser.h"
#include "engine/streaming/mpt/FolderHelpers.h"
#include "engine/streaming/urlcache/HttpNetFile.h"
#include "wximpl/file/Folders.h"
#include "wximpl/util/Win32Util.h"

namespace {

constexpr int kPathChars = 4096;

// The engine's error: code and "text" followed by the reader's reason.
void Fail(int code, const std::string& text, const std::string& reason = std::string()) {
  SetLomixD3DError(code, (text + reason).c_str());
}

bool IsUrl(const char* folder) {
  return std::strstr(folder, "http://") != nullptr || std::strstr(folder, "https://") != nullptr;
}

void StripSlash(std::string* s) {
  if (!s->empty() && (s->back() == '/' || s->back() == '\\')) s->pop_back();
}

}  // namespace

CMeshParser* LoadMeshBuilder(CLomixTypesManager* registry, const char* folder, const char* name) {
  if (!registry || !folder || !name) return nullptr;
  if (CLomixLoadable* shared = registry->DoesExist(folder, name, LOADABLE_MODEL)) {
    shared->AddRef();
    return static_cast<CMeshParser*>(shared);
  }
  auto* reader = static_cast<CMeshParser*>(registry->CreateType(folder, name, LOADABLE_MODEL, 1));
  if (!reader) return nullptr;

  if (reader->GetLoadState() != LOAD_STATE_READY) {
    // Still to be downloaded: the placeholder now, the model on arrival.
    const int result = reader->LoadPath(0);
    if (result != 0) {
      Fail(result, std::string("Failed to load ") + name + ".\n");
      registry->Release(reader);
      return nullptr;
    }
    return reader;
  }

  std::string where, file, path;
  if (!IsUrl(folder) || reader->GetKind() == LOADABLE_NEVER_DOWNLOADED) {
    char local[kPathChars];
    CLomixLoadable::FilePathToLocalPath(folder, local, sizeof local);
    where = local;
    StripSlash(&where);
    file = std::string(name).substr(0, kPathChars - 1);
  } else {
    char cachedFolder[CHttpNetFile::kNameChars] = {}, cachedName[CHttpNetFile::kNameChars] = {};
    if (!CheckFileInCache(folder, name, cachedFolder, cachedName)) {
      Fail(LOMIX_ERR_MODEL_NOT_LOADED, std::string("File not found localy: ") + name + ".\n");
      registry->Release(reader);
      return nullptr;
    }
    where = cachedFolder;
    file = cachedName;
  }
  path = where + "/" + file;

  std::string unpacked;
  if (IsCompressed(path.c_str())) {
    char temp[FOLDER_PATH_SIZE] = {};
    // No private temporary folder: nowhere to unpack (a relative folder
    // would land in the working folder).
    if (GetTempPath(sizeof temp, temp) == 0 || temp[0] != '/') {
      Fail(LOMIX_ERR_MODEL_NOT_LOADED, "Failed to create Uncompress Directory: no private temporary folder.\n");
      registry->Release(reader);
      return nullptr;
    }
    // A name with folders (sub/house.xpc) would put the unpack folder inside
    // folders of the temporary folder that do not exist: the folder is named
    // after the whole name with its '/' replaced, one level deep.
    std::string folderName = file;
    std::replace(folderName.begin(), folderName.end(), '/', '_');
    unpacked = std::string(temp) + std::to_string(GetCurrentProcessId()) + folderName;
    if (!CreateDirectory(unpacked.c_str(), nullptr)) {
      Fail(LOMIX_ERR_MODEL_NOT_LOADED, "Failed to create Uncompress Directory  " + unpacked + ".\n");
      registry->Release(reader);
      return nullptr;
    }
    char model[kPackagePathMax + 1] = {};
    std::snprintf(model, sizeof model, "%s", name);
    // The loader goes on with what was unpacked; a package without a model
    // file leaves the requested name, which the reader then fails to open.
    UnCompressAllFiles(unpacked.c_str(), path.c_str(), model);
    file = model;
    where = unpacked;
  }

  reader->SetPath(where.c_str(), file.c_str());
  const int result = reader->LoadPath(1);
  g_LomixD3DErrorCode = result;
  if (result != 0) Fail(result, std::string("Failed to load ") + name + ".\n", reader->LoadError());
  // The temporary folder lives for this load only, whatever its outcome.
  if (!unpacked.empty()) {
    const size_t slash = unpacked.find_last_of('/');
    if (FindFolderInsideDir(unpacked.substr(slash + 1).c_str(), unpacked.substr(0, slash).c_str()))
      DeleteDirectoryWithFiles(unpacked.c_str());
  }
  if (result != 0) {
    registry->Release(reader);
    return nullptr;
  }
  return reader;
}
