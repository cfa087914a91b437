// Fuzz target of the INI parser: any bytes, with and without continuation
// lines, then lookups on the result: every section's first lines by key,
// a missing key, writes and deletes, and the buffer round trip, which must
// give the same sections again.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "wximpl/ini/INI.h"

namespace {

std::vector<std::vector<std::string>> SectionsOf(const CINI& ini) {
  std::vector<std::vector<std::string>> all;
  for (int i = 0; i < ini.GetSectionCount(); ++i) all.push_back(ini.GetSection(i));
  return all;
}

void LookUp(CINI& ini) {
  char out[64];
  for (int s = 0; s < ini.GetSectionCount() && s < 8; ++s) {
    const std::vector<std::string> texts = ini.GetSection(s);
    for (size_t i = 1; i < texts.size() && i < 8; ++i) {
      ini.GetPrivateProfileString(texts[0].c_str(), texts[i].c_str(), "d", out, sizeof out, nullptr);
      ini.GetPrivateProfileString(texts[0].c_str(), texts[i].c_str(), "d", out, 1, nullptr);
    }
    ini.GetPrivateProfileString(texts[0].c_str(), "no such key", "default", out, sizeof out, nullptr);
    ini.GetPrivateProfileString(texts[0].c_str(), nullptr, "default", out, sizeof out, nullptr);
    ini.SearchKeyName(s, texts.back().c_str());
  }
}

void Exercise(const char* text, int n, int continuation) {
  CINI ini;
  ini.ChangeFormat(continuation);
  ini.OpenINIFromBuff(text, n);
  LookUp(ini);

  std::string saved(static_cast<size_t>(ini.GetSaveBufferSize()), '\0');
  if (ini.SaveToBuffer(saved.data()) != static_cast<long long>(saved.size())) std::abort();
  if (!continuation) {
    CINI again;
    again.OpenINIFromBuff(saved.data(), static_cast<int>(saved.size()));
    if (SectionsOf(again) != SectionsOf(ini)) std::abort();
  }

  if (ini.GetSectionCount() > 0) {
    const std::string name = ini.GetSection(0)[0];
    ini.WritePrivateProfileString(name.c_str(), "added", "1", nullptr);
    ini.WritePrivateProfileString(name.c_str(), "added", nullptr, nullptr);
    ini.WritePrivateProfileString(name.c_str(), nullptr, nullptr, nullptr);
  }
  ini.WritePrivateProfileString("new", "key", "value", nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  // A copy of exactly the input's size: no terminating zero to lean on.
  std::vector<char> text(data, data + size);
  const char* p = text.empty() ? nullptr : text.data();
  Exercise(p, static_cast<int>(size), 0);
  Exercise(p, static_cast<int>(size), 1);
  return 0;
}
