// What the solids share beside their bases: their defaults (the height
// types they accept), reading their own record items (numbers that must be
// finite, the pivot height by the project's version), the index lists of
// their meshes, their engine bridge and the height row of their
// information text.
// Threads: the browser's thread only.
#pragma once

#include <memory>

#include "app/base/bridge/LomixPrimitive.h"
#include "app/base/project/OVProfile.h"
#include "app/base/project/Profile.h"
#include "app/objects/moveable/Moveable2.h"
#include "app/primitives/base/Primitive2.h"
#include "wximpl/string/String.h"

// The visibility radius the creation entries initialise a solid with.
constexpr double kSolidInitRadius = 500.0;

// Relative to the terrain (type 0) and absolute (type 3) only.
constexpr unsigned kSolidHeightTypes = 9;

// Reads count doubles in order. A missing or malformed one throws the record
// reader's error text to the caller, as does one that is not finite (a
// solid cannot be placed or sized by it); the values read before stay
// written.
void ReadFiniteDoubles(CProfile& profile, double* values, int count);
// The common prefix of a solid's record; its reader's error text for a
// prefix that cannot be read.
void ReadSolidPrefix(CPrimitive2& solid, COVProfile& profile);

// Puts a record's pivot height where the project's version and the height
// type say: projects older than 4.06.000 always give the height above the
// terrain, later ones the absolute height for type 3.
void ApplySolidPivotHeight(CMoveable2& solid, double height);

// The defaults every solid starts with: the flag bits 0x4 and 0x8 cleared,
// solid, relative to the terrain, and only the two height types above.
void SetSolidDefaults(CPrimitive2& solid);

// The index lists an expansion hands over, released with this record.
struct tSolidLists {
  tSolidLists() = default;
  tSolidLists(const tSolidLists&) = delete;
  tSolidLists& operator=(const tSolidLists&) = delete;
  ~tSolidLists() { Clear(); }
  // Releases both lists and leaves them empty.
  void Clear() {
    delete[] triangles;
    delete[] lines;
    triangles = lines = nullptr;
    triangleCount = lineCount = 0;
  }
  int triangleCount = 0, lineCount = 0;
  unsigned short* triangles = nullptr;
  unsigned short* lines = nullptr;
};

// The engine bridge of a solid: vertices around the pivot in metres, the
// pivot's height above the terrain unless the height type is absolute.
std::unique_ptr<CLomixPrimitiveVectors> MakeSolidBridge(CMoveable2& solid);

// The "Height" row of the information text, in the user's altitude unit
// (not made positive).
CString SolidHeightRow(double metres);
