/*
 * Hands each file operation to the one IOFILE member and returns its result unchanged; only Open
 * adds a check of its own. The path functions at the end are static and need no open file.
 */
#include "engine/streaming/mpt/IOFileSplit.h"

IOFileSplit::IOFileSplit() = default;

// Lets callers such as CHeader::Save return early without closing. The result of this close is
// lost, so a writer that must know calls Close itself.
IOFileSplit::~IOFileSplit() { m_file.Close(); }

int IOFileSplit::Open(const char* path, IOMODE mode, int parts, long long /*partSize*/) {
  // Refused before m_file is touched, so a file already open there stays as it was.
  if (parts > 1) return -1;
  return m_file.Open(path, mode);
}

int IOFileSplit::Read(void* buffer, long long n, long long* count) { return m_file.Read(buffer, n, count); }
int IOFileSplit::ReadAt(long long pos, void* buffer, long long n, long long* count) {
  return m_file.ReadAt(pos, buffer, n, count);
}
int IOFileSplit::Write(const void* data, long long n) { return m_file.Write(data, n); }
int IOFileSplit::Seek(long long offset, IOSEEK origin, long long* out) { return m_file.Seek(offset, origin, out); }
int IOFileSplit::GetSize(long long* out) { return m_file.GetSize(out); }
int IOFileSplit::Tell(long long* out) { return m_file.Tell(out); }
int IOFileSplit::Flush() { return m_file.Flush(); }
int IOFileSplit::SetEndOfFile() { return m_file.SetEndOfFile(); }

int IOFileSplit::Close() { return m_file.Close(); }

bool IOFileSplit::IsOpen() const { return m_file.IsOpen(); }

int IOFileSplit::IsExist(const char* path) { return IOFILE::IsExist(path); }
int IOFileSplit::Rename(const char* from, const char* to) { return IOFILE::Rename(from, to); }
int IOFileSplit::Delete(const char* path) { return IOFILE::Delete(path); }
