// The number readers of object records that the base record and the
// attachment part share: a number item read from a record parser, where a
// malformed item, and a number that is not finite, count as unreadable.
// Threads: any.
#pragma once

#include "app/base/project/Profile.h"

namespace baserecord {

// The next integer; false when the item is malformed.
bool ReadInt(CProfile& profile, int& value);
// The next double; false when the item is malformed or not finite (a
// record's "nan" or "inf" would make every height built on it useless).
bool ReadDouble(CProfile& profile, double& value);

}  // namespace baserecord
