/*
 * Writes a database file in a fixed order of calls: Create puts down magic and a placeholder
 * length, AppendBlock adds block bytes, and Finish adds the header and goes back to fill in the
 * length. m_nPosition ties the calls together: it is the next write position, and -1 makes
 * AppendBlock and Finish refuse. WriteDatabase runs the whole sequence on a local writer, while
 * WriteHeaderFile uses a file of its own.
 */
#include "tools/mpt/container/MptWriter.h"

#include <cstdint>
#include <vector>

#include "engine/core/lzrw3/Lzrw3.h"

namespace {

int WriteLE32(IOFILE& file, uint32_t value) {
  unsigned char b[4];
  for (int i = 0; i < 4; ++i) b[i] = static_cast<unsigned char>(value >> (8 * i));
  return file.Write(b, 4);
}

// Packs text with LZRW3; empty when the stream would be above 90 % of the
// text (then the text is stored plain).
std::vector<unsigned char> PackWhenWorthIt(const std::string& text) {
  std::vector<unsigned char> packed;
  if (text.empty()) return packed;
  std::vector<BYTE> work(LZRW3_WORK_SIZE);
  packed.resize(text.size() + LZRW3_PACK_MARGIN);
  ULONG_PTR n = 0;
  // The percentage is rounded down: 909 bytes for a text of 1000 give 90 and are kept, 910 give 91
  // and are dropped. The 64-bit product cannot overflow for 32-bit lengths.
  if (compress_(COMPRESS_ACTION_COMPRESS, work.data(), reinterpret_cast<const BYTE*>(text.data()),
                ULONG(text.size()), packed.data(), &n) != 0 ||
      uint64_t(n) * 100 / text.size() > 90) {
    packed.clear();
    return packed;
  }
  packed.resize(n);
  return packed;
}

}  // namespace

CMptWriter::CMptWriter() = default;

CMptWriter::~CMptWriter() { m_file.Close(); }

std::string CMptWriter::HeaderText(CXMLTree& header, bool indented) {
  if (header.m_pRoot == nullptr) return std::string();
  std::vector<char> text(size_t(header.m_pRoot->GetTextSize(indented, 0, 1)) + 1);
  int length = 0;
  header.WriteToBuffer(text.data(), &length, indented);
  return std::string(text.data(), size_t(length));
}

int CMptWriter::Create(const char* path) {
  m_file.Close();
  // Reset before opening, so that a failed Create leaves the writer refusing blocks.
  m_nPosition = -1;
  m_bPacked = false;
  if (path == nullptr || m_file.Open(path, IOMODE_WRITE) != 0) return -1;
  if (m_file.Write("MPT4", 4) != 0 || WriteLE32(m_file, 0) != 0) {
    m_file.Close();
    return -1;
  }
  // Four bytes of magic and four of length, so the first block starts at 8.
  m_nPosition = 8;
  return 0;
}

// A first block of 300 bytes returns 8 and moves the position to 308. Length 0 returns the
// position and writes nothing; a failed write does not advance it.
long long CMptWriter::AppendBlock(const void* data, long long length) {
  if (m_nPosition < 0 || length < 0 || (length > 0 && data == nullptr)) return -1;
  const long long at = m_nPosition;
  if (length > 0 && m_file.Write(data, length) != 0) return -1;
  m_nPosition += length;
  return at;
}

int CMptWriter::Finish(CXMLTree& header, bool pack) {
  if (m_nPosition < 0) return -1;
  const std::string text = HeaderText(header, false);
  std::vector<unsigned char> packed;
  if (pack) packed = PackWhenWorthIt(text);
  m_bPacked = !packed.empty();
  const void* stored = m_bPacked ? static_cast<const void*>(packed.data()) : text.data();
  const long long storedLength = m_bPacked ? static_cast<long long>(packed.size()) : static_cast<long long>(text.size());
  int rc = 0;
  // The header length counts the plain-length word as well as the stored text, hence the 4, and
  // must fit 32 bits. Later steps are skipped once rc is set, but the file is closed either way,
  // so a failed Finish cannot be repeated.
  if (storedLength + 4 > 0xFFFFFFFFLL) rc = -1;
  if (rc == 0) rc = WriteLE32(m_file, m_bPacked ? uint32_t(text.size()) : 0u);
  if (rc == 0 && storedLength > 0) rc = m_file.Write(stored, storedLength);
  if (rc == 0) rc = m_file.Seek(4, IOSEEK_SET);
  if (rc == 0) rc = WriteLE32(m_file, uint32_t(storedLength + 4));
  if (rc == 0) rc = m_file.Flush();
  m_file.Close();
  m_nPosition = -1;
  return rc == 0 ? 0 : -1;
}

int CMptWriter::WriteDatabase(const char* path, const void* blocks, long long length, CXMLTree& header,
                              bool pack) {
  CMptWriter writer;
  if (writer.Create(path) != 0) return -1;
  if (length > 0 && writer.AppendBlock(blocks, length) < 0) return -1;
  return writer.Finish(header, pack);
}

int CMptWriter::WriteHeaderFile(const char* path, CXMLTree& header) {
  const std::string text = HeaderText(header, true);
  IOFILE file;
  if (path == nullptr || file.Open(path, IOMODE_WRITE) != 0) return -1;
  // No length follows the magic here; the text runs to the end of the file.
  if (file.Write("HDR4", 4) != 0) return -1;
  if (!text.empty() && file.Write(text.data(), static_cast<long long>(text.size())) != 0) return -1;
  if (file.Flush() != 0) return -1;
  return file.Close() == 0 ? 0 : -1;
}
