// CFLTParser: reads OpenFlight models (".flt", and ".fpc" packages once
// unpacked) into the mesh parser base. Numbers are big-endian; the file is a
// sequence of records (16-bit opcode, 16-bit length counting the whole
// record). Only the most detailed level of detail is loaded (a level-of-
// detail node counts when switch-out <= 0 < switch-in), matrices of the
// hierarchy are applied, polygons are triangulated (fans for convex ones, ear
// clipping otherwise), the file's vertical axis z becomes the engine's
// second axis, and untextured faces get white colour materials shaded by the
// light of the services the parser was made with.
//
// Files come from URLs, so the reader refuses (LoadPath(1) answers 1, the
// reason in LoadError()) records shorter than their 4-byte head or running
// past the file, nesting deeper than its 20 levels, vertex-list offsets that
// do not designate a vertex record and more than 65,536 vertex records; a
// pop at level 0 is ignored. Faces naming no texture of the palette keep a
// grey default material at the end of the list.
//
// The module also holds the texture lister used for stream preparation
// (GetFLTTextures, CreateFLTFileList) and the byte-order helpers.
//
// Threads: the browser's thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/models/mesh/MeshParser.h"
#include "engine/models/mesh/ParserServices.h"

constexpr int kFltMaxLevels = 20;
constexpr int kFltMaxVertices = 65536;
// The most corners a visible face may have; a file with a longer face is
// refused.
constexpr int kFltMaxFaceCorners = 1024;
// The names list limit of the lister, and the size of the lists the
// programming interface hands in.
constexpr size_t kFltNamesLimit = 1022975;
constexpr size_t kFltListSize = 204800;

class CFLTParser : public CMeshParser {
 public:
  // The services give the light untextured faces are shaded by (none: no
  // light).
  CFLTParser(const char* folder, const char* file, CLomixTypesManager* registry,
             tParserServicesSource services = {});
  explicit CFLTParser(CMesh* mesh, CLomixTypesManager* registry = nullptr, tParserServicesSource services = {});
  ~CFLTParser() override;

  // 0 builds the default square; 1 reads folder/file: 0, or 1 when the file
  // cannot be parsed (nothing kept then).
  int LoadPath(int flag) override;
  // Reads the file; a failure is stored as the engine's error
  // "Failed to load <folder>\<file>". Load state 2; 0.
  int Refresh() override;
  // The base's fill, then the mesh becomes a model mesh.
  int SetMesh(CMesh* mesh) override;

  // The parse of LoadPath(1) over bytes held in memory, without loading
  // textures (tests, fuzzing); textures are named next to the parser's
  // folder. 1 when parsed.
  int ParseBytes(const void* bytes, size_t size);

  // 1 for names of at least 5 characters ending in ".flt" or ".fpc", any case.
  static int IsFltFileName(const char* name);

 private:
  class Parse;
  int Fail(const std::string& why);
  void BuildDefaultMesh();

  tParserServicesSource m_services;
};

// Reverses the byte order of count consecutive fields of size bytes.
void myfix2(unsigned char* data, int size, int count);
// Reverses the byte order of consecutive fields whose sizes are listed (a
// negative size passes over that many bytes unchanged), stopping after limit
// bytes; a field cut by the limit has the bytes that remain reversed.
// recordSize is not used.
void myfix(unsigned char* data, const int* sizes, int count, int recordSize, int limit);

// Called once per texture a visible face uses: (full path, name, 0, data).
using tFltTextureCallback = void (*)(const char* fullPath, const char* name, int value, void* data);

// Walks the file and reports each texture used by a visible face once (mode
// 0); 0, or -1 when the file cannot be read or its records are malformed.
int GetFLTTextures(const char* path, tFltTextureCallback callback, int mode, void* data);
// The same over bytes in memory, the model's folder given (ending in "/").
int GetFLTTexturesFromBytes(const void* bytes, size_t size, const std::string& folder,
                            tFltTextureCallback callback, void* data);

// Lists the file (its name after the last separator, and its path) and each
// texture it uses (name and full path) into the two lists, each entry ended
// by a zero byte, advancing the counts. 0; 20039 for a path without
// separator or a file that cannot be read; 40042 when the names would pass
// the lists' sizes or 1,022,975 bytes (nothing is written past a list).
// context is not used.
int CreateFLTFileList(const char* path, void* context, char* names, int* namesUsed, char* paths, int* pathsUsed,
                      size_t namesSize = kFltListSize, size_t pathsSize = kFltListSize);
