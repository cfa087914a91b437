// CExtraDataLayer: one layer of vector data that the database tool drew into
// the terrain, a set of tagged values (colours, names, font, fade distances).
// Layers are read from and written to the layer list of a database header
// (see ExtraDataLayerManager.h for the byte format).
//
// Tags and payloads (all little-endian):
//   16 int32          a layer value (initially 1)
//   32 4 doubles      kept in the order first, third, second, fourth
//   48 2 doubles
//   64 int32
//   80 int32          the layer colour 0x00RRGGBB (initially -1)
//   96 string         the layer name (at most 255 characters)
//   112 double
//   128 string        the label font face (at most 255 characters)
//   129 int32         the label text colour 0x00RRGGBB
//   130 int32         the label background 0xAARRGGBB
//   131 double        the label font scale
//   132 string        a text (at most 255 characters)
//   133, 134 double   135, 136 int32
//   144, 145 double   the near and far fade distances
//   160 int32         161 string (at most 1023 characters)
// Strings are stored with their terminating zero, which the payload length
// counts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CExtraDataLayerManager;

constexpr int EXTRADATA_TAG_COUNT = 20;

enum : uint32_t {
  EDL_TAG_VALUE = 16,
  EDL_TAG_DOUBLES4 = 32,
  EDL_TAG_DOUBLES2 = 48,
  EDL_TAG_VALUE64 = 64,
  EDL_TAG_COLOR = 80,
  EDL_TAG_NAME = 96,
  EDL_TAG_DOUBLE112 = 112,
  EDL_TAG_FONT_FACE = 128,
  EDL_TAG_TEXT_COLOR = 129,
  EDL_TAG_TEXT_BGCOLOR = 130,
  EDL_TAG_FONT_SCALE = 131,
  EDL_TAG_TEXT132 = 132,
  EDL_TAG_DOUBLE133 = 133,
  EDL_TAG_DOUBLE134 = 134,
  EDL_TAG_VALUE135 = 135,
  EDL_TAG_VALUE136 = 136,
  EDL_TAG_NEAR_FADE = 144,
  EDL_TAG_FAR_FADE = 145,
  EDL_TAG_VALUE160 = 160,
  EDL_TAG_TEXT161 = 161,
};

// The payload kind of a tag.
enum class ExtraDataTagKind { kInt32, kDouble, kDoubles2, kDoubles4, kString };

class CExtraDataLayer {
 public:
  CExtraDataLayer(uint32_t id, void* owner);
  // A copy of model's tag table, present flags and values (strings and the
  // double groups of tags 32 and 48 only when present in the model); no
  // fade-line table, next null.
  CExtraDataLayer(const CExtraDataLayer* model, uint32_t id, void* owner);
  virtual ~CExtraDataLayer();
  CExtraDataLayer(const CExtraDataLayer&) = delete;
  CExtraDataLayer& operator=(const CExtraDataLayer&) = delete;

  // Reads the tags of one record (length bytes). 1 on success; 0 when a tag
  // is malformed. Up to three stray bytes after the last tag are ignored;
  // unrecognised tags are skipped by their length.
  int ReadLayer(const unsigned char* bytes, int length);
  // Reads one tag's payload at the cursor: 1 read, -1 unrecognised type
  // (nothing read), 0 malformed (too few bytes, a payload length that differs
  // from what the tag consumed, a string too long for its value).
  int ReadNextTag(uint32_t type, int length);
  // Appends the record (size placeholder, id, present tags) to the manager's
  // write buffer; 1 on success.
  int WriteLayer(CExtraDataLayerManager* manager);
  // Appends a tag's length and payload (the type is written by the caller);
  // 1, or 0 for an unrecognised type.
  int WriteNextTag(uint32_t type, CExtraDataLayerManager* manager);

  // Read at the cursor; 0 when the record has too few bytes left. A string
  // must end, with its zero byte, inside the record, and fit room bytes.
  int Read(uint32_t* value);
  int Read(int32_t* value);
  int Read(double* value);
  int Read(uint8_t* value);
  int Read(uint16_t* value);
  int Read(char* value, int room);

  // The tag's index in the tag table, or -1.
  int FindTagId(uint32_t type) const;
  static ExtraDataTagKind KindOf(uint32_t type);
  // The room of a string tag including its zero byte (0 for other tags).
  static int StringRoom(uint32_t type);

  // The label background: tag 130 when present, else 129, else 80. 1 with
  // *colour set, 0 when none is present.
  int GetTextBGColor(unsigned long* colour) const;

  // Builds the n-byte table of line weights per level from the fade
  // distances (tags 144 and 145) and the size of a finest-level pixel.
  void SetFadeLineTable(double pixelSize, int n);
  const std::vector<unsigned char>& GetFadeLineTable() const { return m_FadeLineTable; }
  bool HasFadeLineTable() const { return m_bHasFadeLineTable; }

  // Tag values. Getters give 1 when the tag is present (the value is copied
  // even when it is not); setters store the value and mark the tag present
  // (0 for a tag of another kind or a string too long).
  bool IsPresent(uint32_t type) const;
  void SetPresent(uint32_t type, bool present);
  int GetInt(uint32_t type, int32_t* value) const;
  int GetDouble(uint32_t type, double* value) const;
  int GetDoubles(uint32_t type, double* values, int count) const;
  const char* GetString(uint32_t type) const;
  int SetInt(uint32_t type, int32_t value);
  int SetDouble(uint32_t type, double value);
  int SetDoubles(uint32_t type, const double* values, int count);
  int SetString(uint32_t type, const char* text);

  uint32_t GetId() const { return m_nId; }
  void* GetOwner() const { return m_pOwner; }
  CExtraDataLayer* GetNext() const { return m_pNext; }
  void SetNext(CExtraDataLayer* next) { m_pNext = next; }
  int GetChanged() const { return m_nChanged; }
  void SetChanged(int changed) { m_nChanged = changed; }
  // The fifteen words that AddLayer clears, free for the layer's users.
  int32_t* GetWords() { return m_Words; }
  void ClearWords();

 private:
  struct Value {
    int32_t i = 0;
    double d[4] = {0, 0, 0, 0};
    std::string s;
  };

  // The read cursor over the record being read (not owned).
  const unsigned char* m_pData = nullptr;
  int m_nLength = 0;
  int m_nOffset = 0;

  uint32_t m_nId;
  void* m_pOwner;
  uint32_t m_TagTypes[EXTRADATA_TAG_COUNT];
  int m_Present[EXTRADATA_TAG_COUNT];
  Value m_Values[EXTRADATA_TAG_COUNT];
  int m_nChanged = 1;
  std::vector<unsigned char> m_FadeLineTable;
  bool m_bHasFadeLineTable = false;
  int32_t m_Words[15] = {};
  CExtraDataLayer* m_pNext = nullptr;
};
