// CMyPlug: one open raster source. It opens the source through a raster
// plug-in (the main shell, reading slot 0), makes private copies of the
// plug-in for reading slots 1 and 2 on the first concurrent read, reads
// 256 x 256 tiles through whichever slot is idle, and re-opens the source when
// the plug-in asks for it. It is reference counted: Release deletes it at 0.
//
// Threads: opened, re-opened and freed on the browser's thread while no
// update thread reads it (CPool::ReleasePlug first); GetColors runs on any
// thread. The busy counter of a slot gives the slot to one reader at a time;
// m_Lock guards the making of copies. The reference count, the busy counters,
// the slots' current tiles, the copies' pointers, the last error and the
// re-open mark are atomic.
#pragma once

#include <atomic>
#include <string>

#include "engine/objects/rasterpool/PlugShell.h"
#include "wximpl/sync/CriticalSection.h"

struct tPlugs_Block;
class CPool;

// Extent kinds (m_dwPlacement): all four corners known, or the pixel extent.
constexpr unsigned kExtentGeographic = 15;
constexpr unsigned kExtentPixels = 16;

class CMyPlug {
 public:
  static constexpr int kSlots = 3;
  static constexpr int kSourceBufferSize = 16384;
  static constexpr int kCopyBufferSize = 8192;

  CMyPlug();
  CMyPlug(const CMyPlug&) = delete;
  CMyPlug& operator=(const CMyPlug&) = delete;

  // Clears the holder: no copies, idle slots, no projection, a new lock.
  void Init();
  // Opens source with plug-in name (kind 3 colour, 4 height) from folder.
  // 0; -1 when no shell can be made, -2 when the plug-in cannot be loaded,
  // the plug-in's Load code - 10000 when it refuses the source.
  int Init(const char* source, const char* name, int kind, const char* folder);
  // Destroys every copy (unloading its library), clears the opened flag, the
  // placement and the projection.
  void Free();

  void AddRef() { m_nRefCount.fetch_add(1, std::memory_order_relaxed); }
  // Drops a reference; deletes the holder at 0. The remaining count.
  long Release();
  long GetRefCount() const { return m_nRefCount.load(); }

  // Reprojects the source when the source and destination texts differ.
  void SetProjectionInfo(const char* srcGroup, const char* srcSys, const char* srcDatum, const char* srcUnit,
                         const char* dstGroup, const char* dstSys, const char* dstDatum, const char* dstUnit,
                         int grid);
  const char* GetLastErrorString();
  int GetLastError() const { return m_nLastError.load(); }

  // Reads the tile at (x, y) of level into pixels. 0; -2 when every slot
  // stayed busy; -3 for a bad level or no buffer; -4 when a copy cannot be
  // made; -5 when another slot reads the same tile; the plug-in's code - 10000.
  int GetColors(unsigned char* pixels, int x, int y, int level, int* extra);

  // Makes slot's private copy of the plug-in. 0; -2 when it cannot be
  // loaded, -3 when it refuses the source.
  int CopyPlug(int slot);
  // Re-opens the source (browser's thread): frees the pool's tiles of the
  // record's plug-in id, waits for the update threads, frees and opens the
  // source again and takes one more reference. 1; -1 when it cannot be opened.
  int UpdatePlug(int unused, tPlugs_Block* record);
  void CalcExtend();
  // Lets the plug-in show its own dialogs (interface 1, version 2 and above).
  static void ApplyGuiAllowed(CPlugShell* shell);

  // Marks the source for re-opening; true for the one caller that marked it.
  bool MarkForReopen();
  bool IsMarkedForReopen() const { return m_bReopen.load(); }

  CPlugShell* GetCopy(int slot) const { return m_pCopies[slot].load(); }
  bool IsOpened() const { return m_bOpened != 0; }
  const std::string& GetSource() const { return m_szSource; }
  const std::string& GetPlugName() const { return m_szPlugName; }
  int GetKind() const { return m_nKind; }
  int GetLevels() const { return m_nLevels; }
  int GetWidth() const { return m_nWidth; }
  int GetHeight() const { return m_nHeight; }
  double GetPixelSize() const { return m_dPixelSize; }
  double GetCoarsePixelSize() const { return m_dCoarsePixelSize; }
  unsigned GetPlacement() const { return m_dwPlacement; }
  void GetExtent(double* x1, double* y1, double* x2, double* y2) const;
  // Places the source by its four corners (left, top, right, bottom).
  void SetExtent(double x1, double y1, double x2, double y2) {
    m_dX1 = x1, m_dY1 = y1, m_dX2 = x2, m_dY2 = y2;
    m_dwPlacement = kExtentGeographic;
  }
  bool HasProjection() const { return m_bProjection != 0; }

 private:
  ~CMyPlug();
  int OpenMainShell(const char* source, const char* name, int kind, const char* folder);
  int HandSource(CPlugShell* shell, const std::string& source, int bufferSize);
  void KeepSourceText(CPlugShell* shell, const char* source, char* buffer);
  void ReadPlacement(CPlugShell* shell);
  std::string ProjectionSource(const char* source, const char* name) const;
  static void GiveProxy(CPlugShell* shell);
  bool AnySlotReads(int x, int y, int level) const;
  int ReadWith(int slot, unsigned char* pixels, int x, int y, int level, int* extra);
  void DeleteCopies();

  std::atomic<CPlugShell*> m_pCopies[kSlots];
  std::atomic<long> m_nBusy[kSlots];
  std::atomic<int> m_nReqX[kSlots];
  std::atomic<int> m_nReqY[kSlots];
  std::atomic<int> m_nReqLevel[kSlots];
  CRITICAL_SECTION m_Lock = nullptr;
  int m_bOpened = 0;
  std::atomic<int> m_nLastError{0};
  double m_dX1 = 0, m_dY1 = 0, m_dX2 = 0, m_dY2 = 0;
  unsigned m_dwPlacement = 0;
  int m_nLevels = 0;
  int m_nWidth = 0;
  int m_nHeight = 0;
  double m_dPixelSize = 0;
  double m_dCoarsePixelSize = 0;
  std::string m_szSource;
  int m_bProjection = 0;
  std::string m_szProjection[8];
  int m_nProjection = 0;
  std::atomic<long> m_nRefCount{1};
  std::string m_szPlugName;
  int m_nKind = 0;
  std::string m_szFolder;
  std::atomic<bool> m_bReopen{false};
  std::string m_szInitSource;  // the source as given to the last Init
  char m_szErrorText[64] = {};
};
