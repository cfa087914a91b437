// CExtraDataLayerManager: the list of extra-data layers of a database, read
// from the header's byte value "Header\\LayerManager" (or a file) and written
// back in the same format.
//
// Byte format (little-endian):
//   int32 layer count C, then C records;
//   record: int32 size R (the bytes after this field, at least 4), uint32
//           layer id, then R - 4 bytes of tags;
//   tag:    uint32 type, int32 payload length L, L bytes of payload.
// The file form is a 4-byte length followed by that many bytes of the list.
//
// The list is singly linked; a read list ends up in the reverse of the stored
// order. Lookups by owner see the run of consecutive layers of that owner
// that begins at its first layer (all layers for a null owner).
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "engine/streaming/extradata/ExtraDataLayer.h"

class CExtraDataLayerManager {
 public:
  explicit CExtraDataLayerManager(int owns);
  ~CExtraDataLayerManager();
  CExtraDataLayerManager(const CExtraDataLayerManager&) = delete;
  CExtraDataLayerManager& operator=(const CExtraDataLayerManager&) = delete;

  // Deletes every layer, count 0, capacity 4, frees the write buffer.
  void ResetLayers();
  // Reads a list and adds its layers in front of the list. 1 on success; 0 on
  // a malformed list (fewer than 4 bytes, a negative count, a record size
  // below 4 or beyond the bytes left, a malformed tag, bytes left over); the
  // layers read before the failure stay.
  int ReadLayers(const unsigned char* bytes, int length, void* owner);
  // Reads the file form; 0 when the length cannot be read, is 3 or less, or
  // more bytes are promised than arrive (memory grows only with what
  // arrives).
  int ReadLayers(FILE* file, void* owner);
  // Writes the list into the write buffer, which the manager keeps (until
  // CleanWrite or the next write); 1 on success.
  int WriteLayers(unsigned char** bytes, int* length);
  // Writes the file form; 1 on success.
  int WriteLayers(FILE* file);
  void CleanWrite();

  CExtraDataLayer* AddLayer(uint32_t id);
  CExtraDataLayer* AddLayer(uint32_t id, void* owner);
  CExtraDataLayer* AddLayer(CExtraDataLayer* model, uint32_t id, void* owner);
  CExtraDataLayer* GetLayer(uint32_t id) const;
  int DeleteLayer(uint32_t id);

  int GetNumLayers(void* owner) const;
  CExtraDataLayer* GetLayer(void* owner, uint32_t id) const;
  CExtraDataLayer* GetLayerByOrder(void* owner, int index) const;
  CExtraDataLayer* GetLayerByName(void* owner, const char* name) const;
  int RemoveLayers(void* owner);

  // Appends to the write buffer, growing it by doubling; 1 on success.
  int Write(const char* text);  // with its zero byte
  int Write(int32_t value);
  int Write(uint32_t value);
  int Write(double value);
  int Write(uint8_t value);
  int Write(uint16_t value);
  // Doubles the write buffer's capacity, keeping what was written.
  int AllocLayersChunk();
  // Overwrites an int32 already written at pos; takes back the last n bytes.
  void WriteAt(int pos, int32_t value);
  void Unwrite(int n);
  int GetWriteLength() const { return m_nWriteLength; }
  int GetWriteCapacity() const { return m_nCapacity; }

  CExtraDataLayer* GetFirstLayer() const { return m_pFirst; }
  int GetReadCount() const { return m_nCount; }

 private:
  int Append(const void* bytes, int n);
  CExtraDataLayer* GroupStart(void* owner) const;
  void PushFront(CExtraDataLayer* layer);

  CExtraDataLayer* m_pFirst = nullptr;
  int m_nCount = 0;
  int m_nCapacity = 4;
  std::vector<unsigned char> m_WriteBuffer;
  int m_nWriteLength = 0;
  int m_nOwns;
};
