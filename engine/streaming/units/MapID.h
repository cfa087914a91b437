// CMapID: the rules that turn a map id into a unit file name. A terrain
// database may be spread over several unit files (maps); every son link
// carries the 32-bit id of the map that holds the son, and an id with bit 29
// set encodes a unit file name by a formula applied to a base name (the main
// unit file's name).
//
// Map id bits:
//   29 (0x20000000)   the id encodes a name by a formula
//   formula 2         0x23000000 | unit number (bits 0-23, signed 24-bit):
//                     the text after the base name's last '_' (or, without
//                     '_', from its first ".mpt", whose '.' becomes '_')
//                     becomes the number and ".mpt"
//   formula 1         0x22000000 | a << 8 | b << 5 | c (a signed 16-bit,
//                     b signed 3-bit, c signed 5-bit): the text after the
//                     first '_' becomes "a_b_c.mpt"
//   formula 1 "Base_" 0x23000000 | x << 12 | y (x, y signed 12-bit): the text
//                     after the first '_' becomes "Base_x_y.mpt"
// The "Base_" ids carry the same marks as formula 2 ids, so GetNameFromId,
// which tests for formula 2 first, always reads them as formula 2; only a
// direct call of GetNameFromId_Formula1 reaches the "Base_" form.
//
// The base name is empty unless a caller sets it (nothing in the streaming
// does), and then GetNameFromId gives no name and the header's map list
// decides every unit file name.
#pragma once

constexpr int MAPID_FORMULA_BIT = 0x20000000;
constexpr int MAPID_FORMULA1 = 0x22000000;
constexpr int MAPID_FORMULA2 = 0x23000000;
constexpr int MAPID_NAME_SIZE = 1024;

class CMapID {
 public:
  CMapID();

  // The base name the formulas edit (cut to 1,023 characters; null empties).
  void SetBaseName(const char* name);
  const char* GetBaseName() const { return m_szBaseName; }

  // 0 when bit 29 of id is clear; otherwise the name of formula 2 when the id
  // carries 0x23000000, else of formula 1 when it carries 0x22000000: 1 and
  // the name in name (MAPID_NAME_SIZE characters), or 0 when the formula
  // cannot apply.
  int GetNameFromId(int id, char* name);
  int GetNameFromId_Formula2(int id, char* name);
  int GetNameFromId_Formula1(int id, char* name);

  // A unit path relative to a base path. A path containing ':' (a drive or
  // a scheme) or starting with '/' is taken unchanged. A path starting with
  // ".\" or "./" is resolved against the folder of base (base up to and
  // including its last '\' or '/'); *fileName (when fileName is not null)
  // receives the start of the file name in the result. Any other path, or a
  // result longer than 1,023 characters, gives null. The result lies in
  // this object's second buffer (valid until the next call).
  char* PrepareUnitName(const char* unit, const char* base, char** fileName);

  // The id of a unit file name by the inverse rules (for the database
  // builders and the tests): formula 2 reads the number between the last
  // '_' and ".mpt"; formula 1 the numbers a, b and c between the
  // underscores after the first '_' (or x and y after "Base_"). 0 when the
  // name does not fit the form or a number is out of its range.
  static int IdFromName_Formula2(const char* name);
  static int IdFromName_Formula1(const char* name);

 private:
  char m_szBaseName[MAPID_NAME_SIZE];
  char m_szPrepared[MAPID_NAME_SIZE];
};

// The one instance, and the pointer through which it is reached.
extern CMapID cMapID;
extern CMapID* pMapID;
