// Whether a model or video address names a stream rather than a file.
// Threads: any.
#pragma once

#include "wximpl/string/String.h"

// 1 when the address, lower-cased, begins with "mms://", "axrtpm:/",
// "axrtpu:/", "axrtsp:/", "axrtsphttp:/", "axmpeghttp:/", "axsdp:/" or
// "external:"; else 0.
int IsMMS(const CString& address);
