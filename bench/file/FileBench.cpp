// The application's files against the system doing the same work: CFile::Read
// of a 64 MiB file in 64 KiB pieces against read(2) of the same file, and
// CMemFile::Read of a 64 MiB block in 4 KiB pieces against memcpy of the same
// pieces. The file is written before timing, so both read from the page
// cache.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/support/BenchRatio.h"
#include "wximpl/file/File.h"
#include "wximpl/file/LFCCMemFile.h"

namespace {

constexpr size_t kFileSize = 64u << 20;
constexpr unsigned int kFilePiece = 64u << 10;
constexpr unsigned int kMemPiece = 4u << 10;

// A 64 MiB file in the temporary folder, removed at exit.
const std::string& BenchFile() {
  static const std::string path = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/bench_file-XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    std::vector<char> block(kFilePiece);
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 31);
    for (size_t done = 0; fd >= 0 && done < kFileSize; done += block.size()) {
      if (::write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size())) std::abort();
    }
    ::close(fd);
    std::atexit([] { ::unlink(BenchFile().c_str()); });
    return pattern;
  }();
  return path;
}

void BM_CFileRead(benchmark::State& state) {
  std::vector<char> buffer(kFilePiece);
  for (auto _ : state) {
    CFile f(BenchFile().c_str(), CFile::modeRead);
    size_t total = 0;
    while (unsigned int n = f.Read(buffer.data(), kFilePiece)) total += n;
    if (total != kFileSize) state.SkipWithError("short read");
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFileSize);
}

void BM_PosixRead(benchmark::State& state) {
  std::vector<char> buffer(kFilePiece);
  for (auto _ : state) {
    const int fd = ::open(BenchFile().c_str(), O_RDONLY | O_CLOEXEC);
    size_t total = 0;
    ssize_t n;
    while ((n = ::read(fd, buffer.data(), kFilePiece)) > 0) total += static_cast<size_t>(n);
    ::close(fd);
    if (total != kFileSize) state.SkipWithError("short read");
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFileSize);
}

std::vector<unsigned char>& Block() {
  static std::vector<unsigned char> block(kFileSize, 0x5A);
  return block;
}

void BM_CMemFileRead(benchmark::State& state) {
  std::vector<char> buffer(kMemPiece);
  for (auto _ : state) {
    CMemFile f(Block().data(), static_cast<unsigned int>(Block().size()));
    CFile& file = f;  // through the file interface, as the parser reads it
    while (file.Read(buffer.data(), kMemPiece)) benchmark::ClobberMemory();
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFileSize);
}

void BM_MemcpyPieces(benchmark::State& state) {
  std::vector<char> buffer(kMemPiece);
  for (auto _ : state) {
    const unsigned char* data = Block().data();
    for (size_t pos = 0; pos < Block().size(); pos += kMemPiece) {
      std::memcpy(buffer.data(), data + pos, kMemPiece);
      benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFileSize);
}

BENCHMARK(BM_CFileRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PosixRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CMemFileRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyPieces)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  BenchFile();  // made and filled before any timing
  Block();
  return orvbench::RunWithRatios(
      argc, argv,
      {
          {"CFile::Read 64 MiB in 64 KiB pieces", "BM_CFileRead", "BM_PosixRead", "read(2)"},
          {"CMemFile::Read 64 MiB in 4 KiB pieces", "BM_CMemFileRead", "BM_MemcpyPieces", "memcpy"},
      });
}
