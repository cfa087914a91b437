/*
 * Opens one raster source through a plug-in and serves tile reads from several instances of it
 * side by side. Init opens the main shell in slot 0 and takes size, levels and placement from it.
 * GetColors then claims a free slot, has CopyPlug open the source again in a slot that is still
 * empty, and reads through ReadWith. The busy count of a slot is raised before its shell is read
 * and dropped afterwards, which keeps two readers off one shell. UpdatePlug closes all slots and
 * opens the source anew.
 */
#include "engine/objects/rasterpool/RasterSource.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/objects/rasterpool/Buffer.h"
#include "engine/objects/rasterpool/PlugFiltersManager.h"
#include "engine/objects/plugproxy/PlugProxy.h"
#include "engine/objects/rasterpool/TilePool.h"
#include "engine/objects/rasterpool/RasterPoolTimings.h"
#include "wximpl/encoding/BinStr.h"
#include "wximpl/sync/Threads.h"

namespace {

constexpr const char* kProjectionPlug = "UtmPlg.rct";
constexpr const char* kProjectionName = "Projection_temp";
// ProjectionSource fills this by position: plug-in name, source, grid, then the four source texts
// and the four destination texts in the order of m_szProjection.
constexpr const char* kProjectionFormat =
    "[Projection]\nPlugType=%s\nDataFile=%s\nGrid=%d\nSrcGroup=%s\nSrcSys=%s\nSrcDatum=%s\nSrcUnit=%s\n"
    "DestGroup=%s\nDestSys=%s\nDestDatum=%s\nDestUnit=%s\n";

// Null becomes an empty text, so a missing value and an empty one compare as equal; longer texts
// are cut to 63 characters.
std::string Text(const char* text) { return text ? std::string(text).substr(0, 63) : std::string(); }

}  // namespace

CMyPlug::CMyPlug() {
  Init();
  // Registered last, when the slots are already set to empty; the destructor takes the object out
  // of the pool before it frees anything.
  gPLUGS_pool.RegisterPlug(this);
}

CMyPlug::~CMyPlug() {
  gPLUGS_pool.UnregisterPlug(this);
  Free();
  DeleteCriticalSection(&m_Lock);
}

// Sets the slots to null without deleting their shells, so it suits only an object that holds
// none.
void CMyPlug::Init() {
  m_bProjection = 0;
  m_nProjection = 0;
  for (int i = 0; i < kSlots; ++i) {
    m_pCopies[i] = nullptr;
    m_nBusy[i] = 0;
    m_nReqX[i] = m_nReqY[i] = m_nReqLevel[i] = -1;
  }
  DeleteCriticalSection(&m_Lock);
  InitializeCriticalSection(&m_Lock);
}

// Nothing here waits for readers: the counts are set to 0 and the shells deleted at once, so no
// read may be running. The exchange empties a slot before its shell is destroyed.
void CMyPlug::DeleteCopies() {
  for (int i = 0; i < kSlots; ++i) {
    delete m_pCopies[i].exchange(nullptr);
    m_nBusy[i] = 0;
    m_nReqX[i] = m_nReqY[i] = m_nReqLevel[i] = -1;
  }
}

void CMyPlug::Free() {
  DeleteCopies();
  m_bOpened = 0;
  m_nProjection = 32;
  m_dwPlacement = 0;
  m_bProjection = 0;
}

long CMyPlug::Release() {
  // fetch_sub returns the old count, hence the -1. The result is kept in a local because the
  // object is gone after the delete.
  const long left = m_nRefCount.fetch_sub(1) - 1;
  if (left == 0) delete this;
  return left;
}

// Must run before Init, which looks at m_bProjection when it opens the source. Projection is
// switched on only if one of the four source texts differs from its destination partner after both
// are cut to 63 characters; equal systems, or a missing group, leave the source to be read
// directly.
void CMyPlug::SetProjectionInfo(const char* srcGroup, const char* srcSys, const char* srcDatum, const char* srcUnit,
                                const char* dstGroup, const char* dstSys, const char* dstDatum, const char* dstUnit,
                                int grid) {
  m_bProjection = 0;
  if (!srcGroup || !dstGroup) return;
  const std::string texts[8] = {Text(srcGroup), Text(srcSys), Text(srcDatum), Text(srcUnit),
                                Text(dstGroup), Text(dstSys), Text(dstDatum), Text(dstUnit)};
  bool differ = false;
  for (int i = 0; i < 4; ++i) differ = differ || texts[i] != texts[i + 4];
  if (!differ) return;
  for (int i = 0; i < 8; ++i) m_szProjection[i] = texts[i];
  m_bProjection = 1;
  m_nProjection = grid;
}

std::string CMyPlug::ProjectionSource(const char* source, const char* name) const {
  const std::string(&p)[8] = m_szProjection;
  // The first call only measures, the second writes, so both must be given the same arguments. The
  // extra byte holds the terminator, which is not encoded.
  const int length = std::snprintf(nullptr, 0, kProjectionFormat, name, source, m_nProjection, p[0].c_str(),
                                   p[1].c_str(), p[2].c_str(), p[3].c_str(), p[4].c_str(), p[5].c_str(),
                                   p[6].c_str(), p[7].c_str());
  std::vector<char> text(static_cast<size_t>(length) + 1);
  std::snprintf(text.data(), text.size(), kProjectionFormat, name, source, m_nProjection, p[0].c_str(),
                p[1].c_str(), p[2].c_str(), p[3].c_str(), p[4].c_str(), p[5].c_str(), p[6].c_str(), p[7].c_str());
  BinStr coder;
  coder.MakeKey(kPlugProjectionSeed);
  char* encoded = nullptr;
  if (!coder.Bin2Str(text.data(), length, &encoded)) return std::string();
  std::string result = std::string("<!!!") + kProjectionName + "><<" + encoded + ">>.prj";
  BinStr::Release(encoded);
  return result;
}

// Called between SetName and Load, so the plug-in already has the resolver when it opens the
// source.
void CMyPlug::GiveProxy(CPlugShell* shell) {
  if (shell->GetVersion() < kPlugVersionWithParams || GetPlugProxyType() <= 0) return;
  shell->InstanceSetParam(kPlugParamProxyResolver, reinterpret_cast<void*>(GetPlugProxyResolver()));
}

void CMyPlug::ApplyGuiAllowed(CPlugShell* shell) {
  if (!shell || shell->GetVersion() < 2) return;
  void* gui = nullptr;
  if (shell->PlugQueryInterface(1, &gui) == 0 && gui) static_cast<IPlugGui*>(gui)->SetGuiAllowed(0, 1);
}

// The buffer lives only for this call; the plug-in must have taken what it needs from it when Load
// returns.
int CMyPlug::HandSource(CPlugShell* shell, const std::string& source, int bufferSize) {
  std::vector<char> memory(static_cast<size_t>(bufferSize), 0);
  CBuffer buffer(memory.data(), memory.size());
  buffer.SaveText(source.c_str());
  return shell->Load(&buffer);
}

// Settles the text from which CopyPlug opens further instances. A description (starting with '<')
// or a text with '|' is kept as given; otherwise the plug-in's own saved description is used, cut
// before the first ']'. The caller's memory must hold kSourceBufferSize bytes.
void CMyPlug::KeepSourceText(CPlugShell* shell, const char* source, char* memory) {
  if (source[0] == '<' || std::strchr(source, '|')) {
    m_szSource = source;
    return;
  }
  CBuffer buffer(memory, kSourceBufferSize);
  buffer.Reset();
  std::memset(memory, 0, kSourceBufferSize);
  shell->Save(&buffer);
  char* text = nullptr;
  const long length = buffer.LoadText(&text);
  m_szSource = length > 0 ? std::string(text, static_cast<size_t>(length)) : std::string();
  m_szSource = m_szSource.substr(0, m_szSource.find(']'));
}

void CMyPlug::ReadPlacement(CPlugShell* shell) {
  m_nWidth = shell->GetWidth();
  m_nHeight = shell->GetHeight();
  m_nLevels = shell->GetLevel();
  const tPlugGeoCoords* coords = shell->GetGeoCoords();
  m_dPixelSize = coords ? coords->pixelWidth : 0.0;
  // Each level doubles the pixel size: 0.5 with 3 levels gives 0.5 * 8 = 4.
  m_dCoarsePixelSize = m_dPixelSize * std::ldexp(1.0, m_nLevels);
  if (shell->GetVersion() >= kPlugVersionWithParams)
    shell->InstanceSetParam(kPlugParamThreaded, reinterpret_cast<void*>(static_cast<intptr_t>(1)));
  // Comes after width and height are set, as CalcExtend computes the corners from them.
  CalcExtend();
}

int CMyPlug::OpenMainShell(const char* source, const char* name, int kind, const char* folder) {
  DeleteCopies();
  m_bOpened = 0;
  CPlugShell* shell = new CPlugShell;
  std::string text = source ? source : "";
  std::string plugName = name ? name : "";
  // The reprojecting plug-in is loaded in place of the named one, whose name and source travel
  // inside the text.
  if (m_bProjection) {
    text = ProjectionSource(text.c_str(), plugName.c_str());
    plugName = kProjectionPlug;
  }
  if (shell->SetName(plugName.c_str(), kind, folder) != 0) {
    delete shell;
    return m_nLastError = -2;
  }
  GiveProxy(shell);
  ApplyGuiAllowed(shell);
  // Stored before the source is loaded, so that after a failed Load GetLastErrorString can still
  // ask this shell for its status.
  m_pCopies[0] = shell;
  const int r = HandSource(shell, text, kSourceBufferSize);
  // Plug-in codes are moved below -10000 to keep them apart from the engine's own: -3 becomes
  // -10003.
  if (r != 0) return m_nLastError = r - 10000;
  std::vector<char> memory(kSourceBufferSize);
  KeepSourceText(shell, text.c_str(), memory.data());
  m_bOpened = 1;
  ReadPlacement(shell);
  return 0;
}

int CMyPlug::Init(const char* source, const char* name, int kind, const char* folder) {
  m_szInitSource = source ? source : "";
  m_szPlugName = name ? name : "";
  m_nKind = kind;
  m_szFolder = folder ? folder : "";
  m_nLastError = 0;
  return OpenMainShell(source, name, kind, folder);
}

// Given corners win over computed ones. With only origin and pixel size, x1 = 10, y1 = 50, a pixel
// of 0.01 and 1000 x 500 pixels give x2 = 20 and y2 = 45; y falls because rows run down from the
// origin. Without any placement the extent is the size in pixels, and any other mix of bits leaves
// the old extent.
void CMyPlug::CalcExtend() {
  CPlugShell* shell = m_pCopies[0];
  const int geo = shell ? shell->HaveGeo() & 7 : 0;
  const tPlugGeoCoords* coords = shell ? shell->GetGeoCoords() : nullptr;
  if (geo == 0) {
    m_dX1 = m_dY1 = 0;
    m_dX2 = m_nWidth;
    m_dY2 = m_nHeight;
    m_dwPlacement = kExtentPixels;
  } else if (!coords) {
    return;
  } else if ((geo & 3) == 3) {
    m_dX1 = coords->x1;
    m_dY1 = coords->y1;
    m_dX2 = coords->x2;
    m_dY2 = coords->y2;
    m_dwPlacement = kExtentGeographic;
  } else if ((geo & 5) == 5) {
    m_dX1 = coords->x1;
    m_dY1 = coords->y1;
    m_dX2 = coords->x1 + m_nWidth * coords->pixelWidth;
    m_dY2 = coords->y1 - m_nHeight * coords->pixelHeight;
    m_dwPlacement = kExtentGeographic;
  }
}

void CMyPlug::GetExtent(double* x1, double* y1, double* x2, double* y2) const {
  *x1 = m_dX1;
  *y1 = m_dY1;
  *x2 = m_dX2;
  *y2 = m_dY2;
}

int CMyPlug::CopyPlug(int slot) {
  // Two readers may find the same slot empty; the second waits here, then sees the first one's
  // shell and returns 0.
  CCriticalSectionHold hold(&m_Lock);
  if (m_pCopies[slot].load()) return 0;
  CPlugShell* main = m_pCopies[0];
  if (!main) return -2;
  // Keeps the slot busy until the opening is over, so a reader that meets the shell right after it
  // is published moves on to another slot.
  m_nBusy[slot].fetch_add(1);
  m_nReqX[slot] = m_nReqY[slot] = m_nReqLevel[slot] = -1;
  CPlugShell* shell = new CPlugShell;
  // The folder Init was given (the kind's folder only without one): a copy
  // from another folder would be another library than the main shell's, or none.
  const char* folder = m_szFolder.empty() ? GetPlugPath(m_nKind) : m_szFolder.c_str();
  int result = 0;
  if (shell->SetName(main->GetName(), m_nKind, folder) != 0) {
    result = -2;
  } else {
    GiveProxy(shell);
    if (HandSource(shell, m_szSource, kCopyBufferSize) != 0) result = -3;
  }
  if (result == 0) {
    if (shell->GetVersion() >= kPlugVersionWithParams)
      shell->InstanceSetParam(kPlugParamThreaded, reinterpret_cast<void*>(static_cast<intptr_t>(1)));
    m_pCopies[slot] = shell;  // published for the other readers
  } else {
    delete shell;
  }
  m_nBusy[slot].fetch_sub(1);
  return result;
}

// Idle slots hold level -1, which GetColors refuses as a request, so they cannot match.
bool CMyPlug::AnySlotReads(int x, int y, int level) const {
  for (int i = 0; i < kSlots; ++i)
    if (m_nReqX[i] == x && m_nReqY[i] == y && m_nReqLevel[i] == level) return true;
  return false;
}

// The caller must have claimed the slot; the claim is given up here, on success and failure alike.
// On a failed read *extra is left as it was.
int CMyPlug::ReadWith(int slot, unsigned char* pixels, int x, int y, int level, int* extra) {
  CPlugShell* shell = m_pCopies[slot];
  m_nReqX[slot] = x;
  m_nReqY[slot] = y;
  m_nReqLevel[slot] = level;
  shell->SetLevel(level);
  const int r = shell->LoadRect(pixels, x, y);
  m_nReqX[slot] = m_nReqY[slot] = m_nReqLevel[slot] = -1;
  // Asked before the slot is given up, since the flags belong to the last tile read and another
  // reader would replace them.
  if (r == 0 && extra) {
    void* flags = nullptr;
    *extra = shell->InstanceGetParam(kPlugParamTileFlags, &flags) == 0
                 ? static_cast<int>(reinterpret_cast<intptr_t>(flags))
                 : 0;
  }
  m_nBusy[slot].fetch_sub(1);
  return r == 0 ? 0 : r - 10000;
}

// Codes: -3 for bad arguments, -4 when a slot's copy cannot be opened, -5 when another slot is
// reading the same tile, -2 when all slots stayed busy. With the defaults that last case takes 100
// rounds with 10 ms of sleep each, about a second.
int CMyPlug::GetColors(unsigned char* pixels, int x, int y, int level, int* extra) {
  if (!pixels || level < 0 || level >= m_nLevels) return m_nLastError = -3;
  const tRasterPoolTimings& timings = GetRasterPoolTimings();
  for (int pass = 0; pass < timings.getColorsPasses; ++pass) {
    for (int slot = 0; slot < kSlots; ++slot) {
      if (!m_pCopies[slot].load() && CopyPlug(slot) != 0) return m_nLastError = -4;
      // Only the reader that raises the count from 0 owns the slot; the others take their own step
      // back and try the next one.
      if (m_nBusy[slot].fetch_add(1) != 0) {
        m_nBusy[slot].fetch_sub(1);
        continue;
      }
      if (AnySlotReads(x, y, level)) {
        m_nBusy[slot].fetch_sub(1);
        return m_nLastError = -5;
      }
      return ReadWith(slot, pixels, x, y, level, extra);
    }
    ThreadSleep(static_cast<DWORD>(timings.getColorsWaitMs.load()));
  }
  return m_nLastError = -2;
}

// Only the first caller gets true; the rest get false until UpdatePlug clears the mark.
bool CMyPlug::MarkForReopen() {
  bool expected = false;
  return m_bReopen.compare_exchange_strong(expected, true);
}

int CMyPlug::UpdatePlug(int, tPlugs_Block* record) {
  const std::string name = m_szPlugName;
  const int kind = m_nKind;
  const std::string folder = m_szFolder;
  // A reprojected source is opened again from its own source and projection
  // (its kept text is the projection description, which Init would wrap in a
  // second one); any other from the description the plug-in gave of it.
  const bool projection = m_bProjection != 0;
  const int grid = m_nProjection;
  const std::string source = projection ? m_szInitSource : m_szSource;
  if (record && record->pool) {
    record->pool.load()->FreePerPlugID(record->nPlugID);
    record->pool.load()->ReleasePlug(this);
  }
  Free();
  // Free has cleared both fields, and Init wraps the source in a projection description only while
  // m_bProjection is set.
  if (projection) {
    m_bProjection = 1;
    m_nProjection = grid;
  }
  const int opened = Init(source.c_str(), name.c_str(), kind, folder.c_str());
  // Cleared after a failed opening as well, so the source can be marked again.
  m_bReopen = false;
  if (opened != 0) return -1;
  AddRef();
  return 1;
}

const char* CMyPlug::GetLastErrorString() {
  const int code = m_nLastError;
  CPlugShell* main = m_pCopies[0];
  if (code == 0) return "ok";
  // Codes below -10000 came from the plug-in, whose own status text is preferred. Otherwise -10003
  // + 10000 = -3 gives "Unknown or not supported format." in m_szErrorText, which the next such
  // call overwrites.
  if (code < -10000 && main) {
    const char* status = main->GetStatus();
    if (status) return status;
    CPlugShell::GetErrorString(code + 10000, m_szErrorText);
    return m_szErrorText;
  }
  if (code == -1) return "Out Of Memory";
  if (code == -2) return "Init Has Failed";
  if (code == -3) return "Argument Error";
  return "Unknown Error";
}
