// Writes model packages (".xpc") in the layout the unpacker reads (see
// engine/media/package/ModelPackage.h): the name table, then per entry the
// packed and plain sizes and the LZRW3 stream, or the stored bytes. Used to
// make the tests' packages and the fuzz corpus; its output is proved by
// unpacking it again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct tPackageEntry {
  std::string name;                 // may hold folders separated by '/'
  std::vector<unsigned char> data;
  bool packed = true;               // false: stored (P = 0)
};

// The package's bytes.
std::vector<unsigned char> BuildModelPackage(const std::vector<tPackageEntry>& entries);

// Writes the package to path; false when the file cannot be written.
bool WriteModelPackage(const std::string& path, const std::vector<tPackageEntry>& entries);
