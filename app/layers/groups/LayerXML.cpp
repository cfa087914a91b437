/*
 * Answers questions about a feature layer's XML description and builds a normalised copy of it.
 * Text is parsed into m_Description, which the queries and the Set methods work on, while
 * SetLayerBaseInfo, through SetKeyPlug and WriteKey, carries keys from there into the object's own
 * tree under m_pRoot. The description therefore has to be read or filled before the normalisation
 * runs, and GetXML gives the description, not the copy. The constructors swallow a failed read,
 * whereas ReadFrom and the normalisation throw a CString.
 */
#include "app/layers/groups/LayerXML.h"

#include <cstring>
#include <vector>

#include "app/layers/groups/GroupData.h"
#include "wximpl/xml/XMLNode.h"

// The plug-in identifiers are this system's own; every field is non-zero so
// that an identifier cut short in the text (its missing fields read as 0)
// never matches one of them.
const CLayerXML::tPlugIn CLayerXML::kPlugIns[kPlugInCount] = {
    {4, "geodatabase", {0x4f7c2a91, 0x51d3, 0x4b6e, {0x9a, 0x17, 0x3c, 0x52, 0xe8, 0x61, 0x0d, 0x4b}}},
    {1, "shape", {0x1a6e3b58, 0x27c4, 0x4d19, {0x8e, 0x35, 0x71, 0xa2, 0x4f, 0x9c, 0x16, 0x2d}}},
    {2, "wfs", {0x2b8d4c63, 0x39e5, 0x4a2f, {0xb1, 0x46, 0x82, 0xc3, 0x5a, 0x1e, 0x27, 0x3e}}},
    {3, "oracle", {0x3c9e5d74, 0x4af6, 0x4b3a, {0xc2, 0x57, 0x93, 0xd4, 0x6b, 0x2f, 0x38, 0x4f}}},
    {5, "arcsde", {0x5eaf7e96, 0x6c18, 0x4d5c, {0xe4, 0x79, 0xb5, 0xf6, 0x8d, 0x41, 0x5a, 0x61}}},
    {6, nullptr, {0x6fb18fa7, 0x7d29, 0x4e6d, {0xf5, 0x8a, 0xc6, 0x17, 0x9e, 0x52, 0x6b, 0x72}}},
};

namespace {
// Plug types for which SetLayerBaseInfo also copies the connection and search keys; "shape" and
// "geodatabase" go without them.
const char* const kServerPlugTypes[] = {"wfs", "oracle", "arcsde"};

bool SameGuid(const GUID& a, const GUID& b) {
  return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
         std::memcmp(a.Data4, b.Data4, sizeof a.Data4) == 0;
}

CString PlugKey(const char* name) {
  CString key("PlugData\\");
  key += name;
  return key;
}
}  // namespace

// The additional byte, zero like the whole fresh vector, ends the text when the writer fills just
// the size it announced. The CString is built up to that zero, so length goes unused.
CString XMLTreeToText(CXMLTree& tree) {
  std::vector<char> text(static_cast<size_t>(tree.GetTextSize(0)) + 1);
  int length = 0;
  tree.WriteToBuffer(text.data(), &length, 0);
  return CString(text.data());
}

CLayerXML::CLayerXML() = default;

CLayerXML::CLayerXML(const char* text) { ReadQuietly(text); }

CLayerXML::CLayerXML(const CGroupData* group) {
  if (group) ReadQuietly(group->GetLayerBaseInfoStr());
}

CLayerXML::~CLayerXML() = default;

// Clears first, so a null or empty text leaves an empty description rather than the previous one.
// The read result is dropped on purpose of the quiet constructors; ReadFrom is the variant that
// reports it.
void CLayerXML::ReadQuietly(const char* text) {
  m_Description.ClearTree();
  if (text && *text) m_Description.ReadFromBuffer(text, static_cast<int>(std::strlen(text)));
}

// The fallback is set before the lookup and GetKey's result is ignored, so this relies on GetKey
// leaving value alone when the key is missing.
int CLayerXML::GetInt(const char* key, int def) {
  int value = def;
  m_Description.m_pRoot->GetKey(key, &value);
  return value;
}

double CLayerXML::GetDouble(const char* key) {
  double value = 0.0;
  m_Description.m_pRoot->GetKey(key, &value);
  return value;
}

// The pointer refers to the static table, so the caller must not free it. The row without a name
// is skipped, so plug-in 6 can be recognised by GetPlugType but never chosen by name.
const GUID* CLayerXML::FindClsid(const char* plugType) {
  for (const tPlugIn& plugIn : kPlugIns)
    if (plugIn.name && plugType && CString(plugType).CompareNoCase(plugIn.name) == 0) return &plugIn.clsid;
  return nullptr;
}

// Gives the row's number, not its index: the "geodatabase" row stands first but yields 4.
int CLayerXML::GetPlugType() {
  GUID clsid{};
  if (!m_Description.m_pRoot->GetKey("PlugData\\CLSID", &clsid)) return -1;
  for (const tPlugIn& plugIn : kPlugIns)
    if (SameGuid(clsid, plugIn.clsid)) return plugIn.number;
  return -1;
}

CString CLayerXML::StringFromCLSID() {
  GUID clsid{};
  if (!m_Description.m_pRoot->GetKey("PlugData\\CLSID", &clsid)) return CString();
  // The usual braced GUID form takes 38 characters and a terminator, 39 of these 40 bytes.
  char text[40];
  return CString(HeaderGuidToString(clsid, text));
}

int CLayerXML::GetLayerFlags() { return GetInt("PlugData\\LayerFlags", 0); }
int CLayerXML::IsStreaming() { return GetInt("PlugData\\StreamedLayer", 0); }
bool CLayerXML::IsOldVersion() { return !IsExist("PlugData\\LayerType"); }
int CLayerXML::GetLayerType() { return GetInt("LayerType", -1); }
int CLayerXML::HasAnnotation() { return GetInt("Annotation", 0); }

CString CLayerXML::GetLayerName() {
  char* name = nullptr;
  if (!m_Description.m_pRoot->GetKey("PlugData\\LayerName", &name)) return CString();
  return CString(name);
}

// A layer without a box gives four zeros, the same as a box stored as zeros; IsExist on one of the
// keys tells the two apart.
tLayerBoundingBox CLayerXML::GetLayerBoundingBox() {
  tLayerBoundingBox box;
  box.minX = GetDouble("PlugData\\UserBoundingBox\\MinX");
  box.minY = GetDouble("PlugData\\UserBoundingBox\\MinY");
  box.maxX = GetDouble("PlugData\\UserBoundingBox\\MaxX");
  box.maxY = GetDouble("PlugData\\UserBoundingBox\\MaxY");
  return box;
}

bool CLayerXML::IsExist(const char* key) { return m_Description.m_pRoot->GetNode(key) != nullptr; }

CString CLayerXML::GetXML() { return XMLTreeToText(m_Description); }

// The empty check comes before the clearing, so an empty text leaves the old description in place.
// An unreadable one has already replaced it by the time the error is thrown.
int CLayerXML::ReadFrom(const char* text) {
  if (!text || !*text) throw CString("XML LayerBaseInfo is empty");
  m_Description.ClearTree();
  const int read = m_Description.ReadFromBuffer(text, static_cast<int>(std::strlen(text)));
  if (!read) throw CString("Error in XML LayerBaseInfo");
  return read;
}

void CLayerXML::Set(const char* name, int value) { m_Description.m_pRoot->SetKey(PlugKey(name), value); }
void CLayerXML::Set(const char* name, double value) { m_Description.m_pRoot->SetKey(PlugKey(name), value); }
// A null text is stored as an empty one, so the key exists afterwards either way.
void CLayerXML::Set(const char* name, const char* value) {
  m_Description.m_pRoot->SetKey(PlugKey(name), value ? value : "");
}

// An empty name keeps the present key, so this cannot blank a layer name; Set("LayerName", "")
// does.
void CLayerXML::SetLayerName(const char* name) {
  if (name && *name) Set("LayerName", name);
}

void CLayerXML::SetLayerPath(const char* path) {
  if (path && *path) Set("Path", path);
}

void CLayerXML::SetLayerAnnotation() { Set("Annotation", 1); }

// Looks the key up in m_Description and writes it to m_pRoot under the same path, always as text.
// With "PlugData\\Port" missing, kWhenPresent returns before SetKey and creates no key; with
// "PlugData\\User" missing, kDefaulted goes on and writes an empty one.
CString CLayerXML::WriteKey(const char* key, int mode, const char* def) {
  char* found = nullptr;
  CString value;
  if (m_Description.m_pRoot->GetKey(key, &found)) {
    value = found;
  } else if (mode == kRequired) {
    CString refusal;
    refusal.Format("Tag <%s> is missing", key);
    throw refusal;
  } else if (mode == kDefaulted) {
    value = def;
  } else {
    return CString();
  }
  m_pRoot->SetKey(key, static_cast<const char*>(value));
  return value;
}

// The class identifier comes from the plug type name alone; a "PlugData\\CLSID" in the description
// is not consulted. An unsupported name is refused only after PlugType itself has been written.
CString CLayerXML::SetKeyPlug() {
  const CString plugType = WriteKey("PlugData\\PlugType", kRequired, "");
  const GUID* clsid = FindClsid(plugType);
  if (!clsid) throw CString("PlugType not supported");
  m_pRoot->SetKey("PlugData\\CLSID", *clsid);
  return plugType;
}

// The own tree is not cleared here, so keys from an earlier run stay unless they are written
// again. SetKeyPlug goes first because its plug type decides which keys follow.
void CLayerXML::SetLayerBaseInfo() {
  const CString plugType = SetKeyPlug();
  WriteKey("PlugData\\Annotation", kWhenPresent, "");
  WriteKey("PlugData\\LayerName", kRequired, "");
  bool server = false;
  // Compared without regard to case, as in FindClsid, so "WFS" counts as a server type too.
  for (const char* name : kServerPlugTypes) server = server || plugType.CompareNoCase(name) == 0;
  if (server) {
    static const struct {
      const char* key;
      int mode;
    } kServerKeys[] = {
        {"PlugData\\Server", kRequired},         {"PlugData\\User", kDefaulted},
        {"PlugData\\Password", kDefaulted},      {"PlugData\\Port", kWhenPresent},
        {"PlugData\\Instance", kWhenPresent},    {"PlugData\\Database", kWhenPresent},
        {"PlugData\\SearchByDistance", kDefaulted}, {"PlugData\\CameraXY", kDefaulted},
        {"PlugData\\CameraRad", kDefaulted},     {"PlugData\\CenterX", kDefaulted},
        {"PlugData\\CenterY", kDefaulted},       {"PlugData\\Radius", kDefaulted},
        {"PlugData\\UnitIdx", kDefaulted},
    };
    for (const auto& k : kServerKeys) WriteKey(k.key, k.mode, "");
  }
  // These keys end up in every completed copy, empty if the description lacks them, unlike the
  // following group, which leaves no trace of a missing key.
  for (const char* key : {"PlugData\\GroupKey", "PlugData\\SysKey", "PlugData\\DatumKey", "PlugData\\UnitKey",
                          "PlugData\\Reproject"})
    WriteKey(key, kDefaulted, "");
  for (const char* key :
       {"PlugData\\StreamedLayer", "PlugData\\UserBoundingBox\\MinX", "PlugData\\UserBoundingBox\\MinY",
        "PlugData\\UserBoundingBox\\MaxX", "PlugData\\UserBoundingBox\\MaxY", "PlugData\\UseZValue",
        "PlugData\\RecommendedBlockWidth", "PlugData\\TableName", "PlugData\\ThinObjects",
        "PlugData\\DynamicAnnotationPlacement", "PlugData\\MinimizeTextDuplications"})
    WriteKey(key, kWhenPresent, "");
  // A streamed layer's items are never written with the project.
  if (IsStreaming())
    m_pRoot->SetKey("PlugData\\SaveItems", 0);
  else
    WriteKey("PlugData\\SaveItems", kWhenPresent, "");
  WriteKey("PlugData\\AttributesToLoad", kWhenPresent, "");
}
