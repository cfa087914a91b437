// Model packages (".xpc"): one file holding a model and the files it needs.
// Layout, little-endian: "xpc", one byte not examined, the name table's
// length L (32-bit), L bytes of names each ended by a 0 byte (a name may hold
// folders separated by '/'), then per name: packed size P, plain size U
// (32-bit each) and P bytes of LZRW3 stream when P > 0, or U stored bytes.
//
// The packages come from downloads: names that would leave the target
// folder are never written, and sizes are checked against the bytes that
// are left before anything is allocated (the name table's count too: each
// name needs its entry's eight bytes of sizes after the table).
//
// Threads: any; calls share no state.
#pragma once

#include <atomic>
#include <cstdint>

constexpr char kPackageMagic[3] = {'x', 'p', 'c'};
constexpr uint32_t kPackageHeaderSize = 8;
constexpr int kPackagePathMax = 1023;  // longest path of an unpacked file
// The longest plain size one stream byte can give: a 2-byte copy item
// expands to at most 18 bytes.
constexpr uint64_t kLzrwMaxExpansion = 9;

// 1 when the file's first three bytes are "xpc" (four bytes could be read),
// else 0, also when it cannot be opened. Only a regular file is read (a pipe
// or device is refused without waiting on it), here and in
// UnCompressAllFiles.
int IsCompressed(const char* path);

// Unpacks every file of the package into the existing folder. When name is
// given (a buffer of kPackagePathMax + 1 bytes), a '.' is appended when it
// holds none, and then it receives the first table name whose extension is
// "x" or begins with "flt" (any case). 0 when every file was read; 1 when the
// package cannot be opened, is not a package, is malformed (an entry that
// unpacks to another size than it announces, a name that is absolute or
// holds a ".." component, which is never written) or ends early (files
// written before that stay). Entries that cannot be created are skipped with
// a log line.
int UnCompressAllFiles(const char* folder, const char* package, char* name);
// The same, given up from another thread: once *stop is set (it is read
// before every entry and after every megabyte read, unpacked, written or
// looked through in the name table) the unpack ends with 1, as a package
// that ends early does. A null stop never stops it.
int UnCompressAllFiles(const char* folder, const char* package, char* name, const std::atomic<bool>* stop);

// True when a table name stays inside the folder it is unpacked into:
// not empty, not absolute, no ".." component.
bool IsSafePackageName(const char* name);
