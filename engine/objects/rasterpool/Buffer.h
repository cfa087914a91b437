// CBuffer: a byte buffer over caller memory, shared by the engine and the
// raster plug-ins. It serves two protocols on the same bytes:
//
// - Texts (SaveText/LoadText): the engine hands a source text to a plug-in
//   (Load) and reads the plug-in's description of it back (Save). Texts are
//   stored one after another, each with its zero, and read from the front.
// - A tagged stack (Save*/Load*/SizeOf*): a plug-in's state is saved item by
//   item and loaded back in reverse order (the last item saved is the first
//   loaded). Each item is followed by a 4-byte tag that the loader checks:
//     DWORD, UINT  value (4 bytes), tag 1 / 2                     8 bytes
//     BYTE         value (1 byte), tag 3                          5 bytes
//     double       value (8 bytes), tag 6                        12 bytes
//     string       characters and zero (L + 1), the count L + 1
//                  as a DWORD item, tag 0                    L + 13 bytes
//     plug-in      its own items (its Save), its type as a DWORD
//                  item, its name as a string item, tag 4
//     chunk        a bare tag of the caller's choice              4 bytes
//   Integers are little-endian 32-bit words.
//
// Both protocols append at the position (the number of bytes in use). A
// string item begins with its characters and their zero, so a text reader
// reading from the front sees the first string item as a text: a plug-in may
// write its description as a string item and its own items after it.
//
// The members are inline so that plug-ins built from RasterPlug.h run the
// same code on the same object; the field layout (memory, capacity, position,
// text read cursor) stays as it is for plug-ins built earlier.
//
// Results of the tagged calls: 0 on success; a save answers -1 when the value
// or its tag does not fit (a value that fitted stays written); a load answers
// -2 when the tag is missing or not the item's (the tag is taken off either
// way) and -1 when the value is missing. Nothing is thrown.
//
// Threads: one user at a time.
#pragma once

#include <cstdint>
#include <cstring>

#include "engine/objects/rasterpool/PlugFiltersManager.h"
#include "engine/objects/rasterpool/PlugShell.h"

class CBuffer {
 public:
  // The item tags.
  enum : uint32_t {
    kTagString = 0,
    kTagDWORD = 1,
    kTagUINT = 2,
    kTagBYTE = 3,
    kTagPlug = 4,
    kTagDouble = 6,
  };

  CBuffer(void* memory, unsigned long capacity)
      : m_pData(static_cast<char*>(memory)), m_nSize(memory ? capacity : 0) {}

  // Position 0: forgets what was written and read.
  void Reset() {
    m_nPosition = 0;
    m_nRead = 0;
  }

  char* GetData() const { return m_pData; }
  // The capacity in bytes.
  unsigned long GetSize() const { return m_nSize; }
  // The bytes in use.
  long GetPosition() const { return static_cast<long>(m_nPosition); }
  // Marks the first bytes of the memory as in use: a saved state that reached
  // the memory by other means (a file, a copy) is then loaded from its end.
  // 0, or -1 (nothing changed) beyond the capacity.
  int Use(unsigned long bytes) {
    if (bytes > m_nSize) return -1;
    m_nPosition = bytes;
    return 0;
  }

  // ---- Texts ----

  // Appends the text with its zero. 1; 0 (nothing written) when it does not
  // fit or the text is null.
  int SaveText(const char* text) {
    if (!text) return 0;
    const size_t length = std::strlen(text) + 1;
    if (length > m_nSize - m_nPosition) return 0;
    std::memcpy(m_pData + m_nPosition, text, length);
    m_nPosition += length;
    return 1;
  }

  // Reads the next text from the front: *text points at it inside the buffer
  // and the result is its length. A text runs to its zero or, when the writer
  // left none, to the end of the buffer: it is then not terminated and only
  // the length bounds it. Nothing left: *text is null and the result -1.
  long LoadText(char** text) {
    *text = nullptr;
    if (m_nRead >= m_nSize) return -1;
    char* start = m_pData + m_nRead;
    const void* zero = std::memchr(start, 0, m_nSize - m_nRead);
    const size_t length = zero ? static_cast<size_t>(static_cast<const char*>(zero) - start) : m_nSize - m_nRead;
    m_nRead += zero ? length + 1 : length;
    *text = start;
    return static_cast<long>(length);
  }

  // ---- The tagged stack ----

  int SaveChunk(unsigned long tag) { return Put(static_cast<uint32_t>(tag)); }
  // -1 when fewer than 4 bytes are in use; else 0 when the last 4 equal the
  // tag, -2 when not (taken off either way).
  int LoadChunk(unsigned long tag) {
    uint32_t found = 0;
    if (!Take(&found, sizeof found)) return -1;
    return found == static_cast<uint32_t>(tag) ? 0 : -2;
  }

  int SaveDWORD(unsigned long value) { return SaveItem(static_cast<uint32_t>(value), kTagDWORD); }
  int SaveUINT(unsigned int value) { return SaveItem(static_cast<uint32_t>(value), kTagUINT); }
  int SaveBYTE(unsigned char value) { return SaveItem(value, kTagBYTE); }
  int Savedouble(double value) { return SaveItem(value, kTagDouble); }

  int LoadDWORD(unsigned long* value) {
    uint32_t v = 0;
    const int r = LoadItem(&v, kTagDWORD);
    if (r == 0 && value) *value = v;
    return r;
  }
  int LoadUINT(unsigned int* value) {
    uint32_t v = 0;
    const int r = LoadItem(&v, kTagUINT);
    if (r == 0 && value) *value = v;
    return r;
  }
  int LoadBYTE(unsigned char* value) { return LoadItem(value, kTagBYTE); }
  int Loaddouble(double* value) { return LoadItem(value, kTagDouble); }

  // Appends a string item; -1 for a null string or when it does not fit.
  int SaveString(const char* text) {
    if (!text) return -1;
    const size_t count = std::strlen(text) + 1;
    if (!PutBytes(text, count)) return -1;
    if (SaveDWORD(static_cast<unsigned long>(count)) != 0) return -1;
    return Put(kTagString);
  }

  // Takes the last string item back: *text points at its first character
  // inside the buffer (no copy). -2 when the last tag is not a string's (or
  // fewer than 4 bytes are in use); -1 when the count's tag is not a DWORD's,
  // the characters are missing or they do not end with a zero.
  int LoadString(char** text) {
    if (text) *text = nullptr;
    if (LoadChunk(kTagString) != 0) return -2;
    unsigned long count = 0;
    if (LoadDWORD(&count) != 0) return -1;
    // A count beyond the bytes in use, or characters without their zero,
    // would hand the caller a text that runs past its item.
    if (count == 0 || count > m_nPosition || m_pData[m_nPosition - 1] != '\0') return -1;
    m_nPosition -= count;
    if (text) *text = m_pData + m_nPosition;
    return 0;
  }

  // Appends a plug-in item: the plug-in's own items (its Save), its type,
  // its name, tag 4. -1 when the plug-in's Save fails or anything does not
  // fit.
  int SavePlug(CPlugShell* shell) {
    if (!shell || shell->Save(this) != 0) return -1;
    if (SaveDWORD(static_cast<unsigned long>(static_cast<uint32_t>(shell->GetType()))) != 0) return -1;
    if (SaveString(shell->GetName()) != 0) return -1;
    return SaveChunk(kTagPlug) == 0 ? 0 : -1;
  }

  // Rebuilds a plug-in from the last plug-in item: deletes *shell (when any),
  // stores a new shell there, loads the named library from the plug-in folder
  // of its type and lets the new instance read its own items (its Load).
  // 0; -2 when the last tag is not a plug-in's; -1 when the name or type is
  // missing or the name is not a plug-in registered in the raster plug-in
  // list of its type (*shell untouched: a saved state never makes the
  // process load a library of its choosing), or the library cannot be
  // loaded (the new empty shell stays in *shell), or the instance's Load
  // fails.
  int LoadPlug(CPlugShell** shell) {
    if (!shell) return -1;
    if (LoadChunk(kTagPlug) != 0) return -2;
    char* name = nullptr;
    if (LoadString(&name) != 0) return -1;
    unsigned long type = 0;
    if (LoadDWORD(&type) != 0) return -1;
    // Only a registered plug-in: a saved state (a project file, a page's
    // data) must never make the process load a library of its choosing.
    if (!IsRegisteredPlug(name, static_cast<int>(static_cast<int32_t>(type)))) return -1;
    delete *shell;
    *shell = new CPlugShell;
    if ((*shell)->SetName(name, static_cast<int>(static_cast<int32_t>(type)), nullptr) != 0) return -1;
    return (*shell)->Load(this) == 0 ? 0 : -1;
  }

  static int SizeOfChunk() { return 4; }
  static int SizeOfDWORD() { return 8; }
  static int SizeOfUINT() { return 8; }
  static int SizeOfdouble() { return 12; }
  static int SizeOfBYTE() { return 5; }
  static int SizeOfString(const char* text) { return static_cast<int>(text ? std::strlen(text) : 0) + 13; }
  // The plug-in's save size + its name's string item + type and tag.
  static int SizeOfPlug(CPlugShell* shell) {
    return shell ? shell->GetSaveSize() + SizeOfString(shell->GetName()) + 12 : 0;
  }

 private:
  // Appends n bytes when they fit.
  bool PutBytes(const void* bytes, size_t n) {
    if (n > m_nSize - m_nPosition) return false;
    std::memcpy(m_pData + m_nPosition, bytes, n);
    m_nPosition += n;
    return true;
  }
  int Put(uint32_t tag) { return PutBytes(&tag, sizeof tag) ? 0 : -1; }
  // Takes n bytes from below the position when that many are in use.
  bool Take(void* bytes, size_t n) {
    if (m_nPosition < n) return false;
    m_nPosition -= n;
    std::memcpy(bytes, m_pData + m_nPosition, n);
    return true;
  }
  template <typename T> int SaveItem(T value, uint32_t tag) {
    if (!PutBytes(&value, sizeof value)) return -1;
    return Put(tag);
  }
  template <typename T> int LoadItem(T* value, uint32_t tag) {
    if (LoadChunk(tag) != 0) return -2;
    T v{};
    if (!Take(&v, sizeof v)) return -1;
    if (value) *value = v;
    return 0;
  }

  char* m_pData;
  unsigned long m_nSize;
  unsigned long m_nPosition = 0;
  unsigned long m_nRead = 0;
};
