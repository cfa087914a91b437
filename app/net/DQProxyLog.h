// The log of proxy discovery: a private file (mode 0600) in the user's cache
// folder, created afresh at each start without following a link. Each record
// is formatted into its own bounded buffer and written whole under one lock,
// so records from several threads never mix. Callers never pass a password:
// AuthText and RedactUrl give what may be written instead.
#pragma once

#include <string>

#include "platform/log/Log.h"

class DQProxyLog {
 public:
  static constexpr size_t kRecordMax = 262144;  // a longer record is cut
  static constexpr const char* kFileName = "ov-proxy.log";

  // Opens the log in the user's cache folder, emptying it; false (and no
  // logging) when it cannot be created safely.
  static bool Open();
  // Opens the log at `path` under the same rules (tests).
  static bool OpenAt(const std::string& path);
  static void Close();
  static bool IsOpen();
  static void Write(const char* format, ...) ORV_PRINTF(1, 2);

  // "(set)" for credentials that exist, "" otherwise.
  static const char* AuthText(const char* auth);
  // The URL with the password of its user part, if any, replaced by "(set)".
  static std::string RedactUrl(const char* url);
};
