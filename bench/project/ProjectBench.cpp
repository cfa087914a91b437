// Reading a project of 10 MB: 50,000 numbered records of six numbers, two
// strings and three tags, read as the object loaders read them (SetFile,
// SetSection, every record by its numbered key forward, every item), against
// reading the same file and splitting each line into key, "=" and
// blank-separated items converted with strtol and strtod. The same again
// from the packed file, against zlib's uncompress and the same scan.
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "app/base/project/OVProfile.h"
#include "app/base/shared/Messages.h"
#include "bench/support/BenchRatio.h"
#include "tools/project/flypack/FlyPack.h"

namespace {

constexpr int kRecords = 50000;
constexpr std::size_t kProjectBytes = 10u << 20;

struct tFiles {
  std::string folder;
  std::string text;    // the path of the text project
  std::string packed;  // the path of the packed project
  std::string bytes;   // the packed file's bytes
};

std::string ProjectText() {
  // Each record is padded by its second string so that the whole text is
  // about 10 MB.
  const std::size_t perRecord = kProjectBytes / kRecords;
  std::string text = "[MPT]\nFileName=bench.mpt\n\n[OBJECTS]\n";
  char line[512];
  for (int k = 0; k < kRecords; ++k) {
    const int n = std::snprintf(line, sizeof line,
                                "%d=%d %d %d %.3f %.3f %.3f <{>Object %d<}> <{>", k, k % 7, k * 3, -k, k * 0.5,
                                k * -0.25, k / 3.0, k);
    const std::size_t tail = 50;  // the rest of the record after the padding
    const std::size_t pad = perRecord > static_cast<std::size_t>(n) + tail ? perRecord - n - tail : 8;
    text.append(line, static_cast<std::size_t>(n));
    for (std::size_t i = 0; i < pad; ++i) text += static_cast<char>('a' + (k + i) % 26);
    std::snprintf(line, sizeof line, "<}> (Lct) %.6f %.6f (HT) %.2f (Yaw) %.1f\n", 34.0 + k * 1e-5, 31.0 - k * 1e-5,
                  100.0 + k % 1000, (k * 7) % 360 * 1.0);
    text += line;
  }
  return text + "\n";
}

const tFiles& Files() {
  static const tFiles files = [] {
    tFiles f;
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp ? tmp : "/tmp") + "/bench_project-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    f.folder = pattern;
    f.text = f.folder + "/bench.ovh";
    f.packed = f.folder + "/bench.fly";
    const std::string text = ProjectText();
    std::ofstream(f.text, std::ios::binary) << text;
    if (!flypack::Pack(text, flypack::tOptions(), f.bytes)) std::abort();
    std::ofstream(f.packed, std::ios::binary) << f.bytes;
    return f;
  }();
  return files;
}

void RemoveFiles() {
  std::remove(Files().text.c_str());
  std::remove(Files().packed.c_str());
  std::remove(Files().folder.c_str());
}

// Every record through the reader, as an object loader reads it.
bool ReadRecords(COVProfile& profile) {
  if (!profile.SetSection("OBJECTS")) return false;
  double sum = 0;
  char key[16];
  for (int k = 0; k < kRecords; ++k) {
    std::snprintf(key, sizeof key, "%d", k);
    if (!profile.GetNextStringToBuffer(key)) return false;
    try {
      int i = 0;
      double d = 0;
      CString s;
      for (int n = 0; n < 3; ++n) {
        profile.GetIntegerFromBuffer(&i);
        sum += i;
      }
      for (int n = 0; n < 3; ++n) {
        profile.GetDoubleFromBuffer(&d);
        sum += d;
      }
      profile.GetStringFromBuffer(s);
      profile.GetStringFromBuffer(s);
      sum += s.GetLength();
      for (const char* tag : {"Lct", "HT", "Yaw"}) {
        if (!profile.SetLabelInBuffer(tag)) return false;
        profile.GetDoubleFromBuffer(&d);
        sum += d;
      }
    } catch (const CProfileError&) {
      return false;
    }
  }
  return sum != 0;
}

bool OursText() {
  COVProfile profile;
  return profile.SetFile(CString(Files().text.c_str())) && ReadRecords(profile);
}

bool OursPacked() {
  COVProfile profile;
  return profile.SetFile(CString(Files().packed.c_str())) && profile.GetFileType() == FILE_TYPE_PACKED &&
         ReadRecords(profile);
}

// The reference scan: each line split into key, "=" and blank-separated
// items; numbers converted with strtol or strtod, strings stepped over,
// tags skipped.
bool ScanLines(const char* p, const char* end) {
  double sum = 0;
  int records = 0;
  while (p < end) {
    const char* eol = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    if (eol == nullptr) eol = end;
    const char* eq = static_cast<const char*>(std::memchr(p, '=', static_cast<std::size_t>(eol - p)));
    if (eq != nullptr && *p >= '0' && *p <= '9') {
      ++records;
      char* next = nullptr;
      sum += std::strtol(p, &next, 10);
      const char* q = eq + 1;
      int item = 0;
      while (q < eol) {
        while (q < eol && *q == ' ') ++q;
        if (q >= eol) break;
        if (std::strncmp(q, "<{>", 3) == 0) {
          const char* close = std::strstr(q + 3, "<}>");
          if (close == nullptr || close > eol) return false;
          sum += static_cast<double>(close - q);
          q = close + 3;
        } else if (*q == '(') {
          q = static_cast<const char*>(std::memchr(q, ')', static_cast<std::size_t>(eol - q)));
          if (q == nullptr) return false;
          ++q;
        } else {
          sum += item < 3 ? static_cast<double>(std::strtol(q, &next, 10)) : std::strtod(q, &next);
          ++item;
          while (q < eol && *q != ' ') ++q;
        }
      }
    }
    p = eol + 1;
  }
  return records == kRecords && sum != 0;
}

// The whole file in one read.
bool ReadFile(const std::string& path, std::vector<char>& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  bool read = std::fseek(file, 0, SEEK_END) == 0;
  const long size = read ? std::ftell(file) : -1;
  read = size >= 0 && std::fseek(file, 0, SEEK_SET) == 0;
  if (read) {
    bytes.resize(static_cast<std::size_t>(size));
    read = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
  }
  std::fclose(file);
  return read;
}

bool ReferenceText() {
  std::vector<char> bytes;
  return ReadFile(Files().text, bytes) && ScanLines(bytes.data(), bytes.data() + bytes.size());
}

bool ReferencePacked() {
  std::vector<char> bytes;
  if (!ReadFile(Files().packed, bytes) || bytes.size() < 12) return false;
  uint32_t plain = 0;
  std::memcpy(&plain, bytes.data() + 8, 4);
  std::vector<char> text(plain);
  uLongf length = plain;
  if (uncompress(reinterpret_cast<Bytef*>(text.data()), &length, reinterpret_cast<const Bytef*>(bytes.data() + 12),
                 static_cast<uLong>(bytes.size() - 12)) != Z_OK)
    return false;
  return ScanLines(text.data(), text.data() + length);
}

}  // namespace

int main(int argc, char** argv) {
  CSuppressMessages::m_bSuppressMessages = 1;
  Files();
  std::vector<orvbench::PairedRatio> pairs = {
      {"project text read", "line scan", OursText, ReferenceText},
      {"packed project read", "inflate + line scan", OursPacked, ReferencePacked},
  };
  const int rc = orvbench::RunWithPairedRatios(argc, argv, pairs, 7, 0.5);
  RemoveFiles();
  return rc;
}
