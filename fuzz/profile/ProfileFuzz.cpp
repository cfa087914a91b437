// Fuzz target of the project-file text layer. The first byte chooses the
// use: a text through SetFile(data), SetSection and the forward, section,
// buffer and number reads of the keys it holds; or a record through every
// item read, the tag walk and CLineProfile::SetLine (thrown texts caught).
// Messages are suppressed: a warning would otherwise wait for the user.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/base/project/LineProfile.h"
#include "app/base/project/Profile.h"
#include "app/base/shared/Messages.h"

namespace {

const char* const kNames[] = {"", "S", "MPT", "0", "1", "k", "Location", "A B"};

void ReadText(const uint8_t* data, size_t size) {
  CProfile profile;
  if (!profile.SetFile(data, size)) return;
  char buffer[CProfile::kMaxBufferValue + 1];
  for (const char* section : kNames) {
    profile.SetSection(section);
    for (const char* key : kNames) {
      CString text;
      int i = 0;
      double d = 0;
      profile.GetNextString(key, text);
      profile.GetNextString(key, buffer);
      profile.GetString(key, text);
      profile.GetString(key, buffer);
      profile.GetInteger(key, &i);
      profile.GetDouble(key, d, 1.0);
      if (profile.GetNextStringToBuffer(key)) {
        try {
          profile.GetIntegerFromBuffer(&i);
          profile.GetStringFromBuffer(text);
        } catch (const CProfileError&) {
        }
      }
    }
  }
}

void ReadRecord(const std::string& record) {
  CProfile profile;
  char label[CProfile::kMaxLabel + 1];
  for (int kind = 0; kind < 4; ++kind) {
    profile.SetBuffer(record.c_str());
    for (int n = 0; n < 64; ++n) {
      try {
        int i = 0;
        double d = 0;
        CString s;
        if (kind == 0 && !profile.GetIntegerFromBuffer(&i)) break;
        if (kind == 1 && !profile.GetDoubleFromBuffer(&d)) break;
        if (kind == 2) profile.GetStringFromBuffer(s);
        if (kind == 3 && !profile.GetLabelFromBuffer(label)) break;
      } catch (const CProfileError&) {
        break;
      }
    }
  }
  for (const char* name : kNames) profile.SetLabelInBuffer(name);
  profile.MoveToNextItemInBuffer();
  CProfile::ConverLineToMultiLine(CProfile::ConverMultiLineToLine(record.c_str()));

  CLineProfile line;
  line.SetLine(record.c_str());
  for (const char* name : {"Default", "Lct", "HT"}) {
    line.SetLabelInBuffer(name);
    int value = 0;
    while (line.GetIntegerFromBuffer(&value)) {
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  CSuppressMessages::m_bSuppressMessages = 1;
  if (data[0] & 1)
    ReadRecord(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  else
    ReadText(data + 1, size - 1);
  return 0;
}
