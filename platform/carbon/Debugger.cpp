/*
 * Passes the message to the log as an argument, not as the format, so percent signs in it stay
 * literal; null becomes empty text.
 */
#include "platform/carbon/Debugger.h"

#include "platform/log/Log.h"

void DebugStr(const char* message) {
  OrvLog("%s", message ? message : "");
}
