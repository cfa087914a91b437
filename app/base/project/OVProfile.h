// COVProfile: the project reader the system constructs. The text layer of
// CProfile plus the choice of how a file is read from the kind its path
// names (".OVH" and ".TRF" texts, ".FLY" projects), the packed form of a
// ".FLY" project, a last-error code and the import flag of the project
// loader.
//
// The packed form (little-endian, no alignment):
//   0   3  "FLY"
//   3   4  int32: the offset of the packed block
//   7   1  format: 1 (any other is refused with error 1000)
//   B   4  int32: the length of the plain text (B: the block offset)
//   B+4 .. the plain text as one zlib stream of the file's length - 12
//          bytes (less when B is above 8: as far as the file reaches)
// A file that does not begin with "FLY" is a plain text, whatever its name
// (a file of one or two bytes too).
//
// Nothing in the header is trusted: a file shorter than 12 bytes, a block
// offset outside 8 .. length - 4, a plain length outside 1 .. the reader's
// text limit, and a stream that does not unpack to exactly the announced
// length fail like a failed decompression (result 0, no error code).
//
// Threads: the browser's thread; one reader per load or record parse.
#pragma once

#include <cstdint>
#include <string>

#include "app/base/project/Profile.h"

class COVProfile : public CProfile {
 public:
  // Last-error codes.
  static constexpr int kErrorFormat = 1000;    // a packed file of another format
  static constexpr int kErrorNoName = 1001;    // no file name
  static constexpr int kErrorUnknownKind = 1002;  // a path of no known kind

  COVProfile() = default;
  COVProfile(const char* path, int load);
  ~COVProfile() override = default;

  // Opens a file by the first of ".OVH", ".FLY" and ".TRF" found anywhere
  // in its upper-cased path; 1 when the text is loaded. (The inherited
  // SetFile(const char*) reads a file as a text.)
  // It hides the inherited SetFile(const char*) on purpose: a path given
  // to a project reader names the project's kind, while a call through a
  // CProfile reads the file as a text.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Woverloaded-virtual"
#endif
  int SetFile(const CString& path);
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
  // Data beginning with "FLY" is a packed project; other data a plain text.
  int SetFile(const void* data, uint64_t length) override;
  // Reads a ".FLY" project from data or, when it is null, from the file
  // named in the reader's file name.
  int ReadFlyFile(const void* data, uint64_t length);
  // Unpacks format one from the file object, which ReadFlyFile left after
  // the header; the file object is dropped.
  int ReadFormatOne();
  int SetFileType(FILE_TYPE type);
  int IsCompressed() const { return GetFileType() == FILE_TYPE_PACKED; }
  // The last error, cleared by the call.
  int GetLastError();
  int SetLabelInBuffer(CString label) override { return CProfile::SetLabelInBuffer(label); }

  int32_t m_nPackedOffset = 0;
  int m_nLastError = 0;
  int m_bImport = 0;
};
