// CLayerXML: the layer description of a feature-layer group (the group's
// client data under the namespace "LayerBaseInfo"): which data source feeds
// the layer (its plug type and the class identifier of its plug-in), how to
// reach it, and how the layer behaves. The description is read into a key
// tree (m_Description) that every query reads; the class's own key tree
// (the CXMLTree base) receives the normalised copy that SetLayerBaseInfo
// builds.
//
// Key paths are relative to the top of the description, for example
// "PlugData\\CLSID". Refusals are thrown as CString texts:
// "XML LayerBaseInfo is empty", "Error in XML LayerBaseInfo",
// "Tag <key> is missing" and "PlugType not supported".
// Threads: the browser's thread only.
#pragma once

#include "wximpl/string/String.h"
#include "wximpl/xml/XMLTree.h"

class CGroupData;

// The user's bounding box of a layer.
struct tLayerBoundingBox {
  double minX = 0.0;
  double minY = 0.0;
  double maxX = 0.0;
  double maxY = 0.0;
};

class CLayerXML : public CXMLTree {
 public:
  // How WriteKey treats a key missing from the description.
  enum tKeyMode {
    kRequired = 0,     // refused with "Tag <key> is missing"
    kDefaulted = 1,    // the default text is written
    kWhenPresent = 2,  // nothing is written
  };
  // The plug-ins that feed feature layers: the number GetPlugType gives,
  // the plug type name that SetKeyPlug accepts for it (null: none), and the
  // class identifier, in the order in which GetPlugType compares them.
  struct tPlugIn {
    int number;
    const char* name;
    GUID clsid;
  };
  static constexpr int kPlugInCount = 6;
  static const tPlugIn kPlugIns[kPlugInCount];

  // Both trees empty.
  CLayerXML();
  // The description read from the XML text, without reporting a failure
  // (what could be read stays).
  explicit CLayerXML(const char* text);
  // The description read from the group's "LayerBaseInfo" client data (a
  // group without one gives an empty description).
  explicit CLayerXML(const CGroupData* group);
  ~CLayerXML() override;

  // --- Queries on the description ---
  // The plug-in number of "PlugData\\CLSID"; -1 when the key is missing or
  // names no known plug-in.
  int GetPlugType();
  // The text form of "PlugData\\CLSID"; empty when the key is missing.
  CString StringFromCLSID();
  int GetLayerFlags();         // "PlugData\\LayerFlags", 0 when missing
  int IsStreaming();           // "PlugData\\StreamedLayer", 0 when missing
  CString GetLayerName();      // "PlugData\\LayerName", empty when missing
  bool IsOldVersion();         // "PlugData\\LayerType" is missing
  int GetLayerType();          // "LayerType", -1 when missing
  int HasAnnotation();         // "Annotation", 0 when missing
  // "PlugData\\UserBoundingBox\\MinX" .. "MaxY"; a missing value is 0.
  tLayerBoundingBox GetLayerBoundingBox();
  bool IsExist(const char* key);
  // The description as XML text.
  CString GetXML();

  // --- Changes to the description ---
  // Reads the description anew from text; throws on an empty or unreadable
  // text, else returns the key tree's read result (1).
  int ReadFrom(const char* text);
  // Writes "PlugData\\name" as an integer, a number or a text.
  void Set(const char* name, int value);
  void Set(const char* name, double value);
  void Set(const char* name, const char* value);
  // Write "PlugData\\LayerName" and "PlugData\\Path" when the text is not
  // empty.
  void SetLayerName(const char* name);
  void SetLayerPath(const char* path);
  // Writes 1 into "PlugData\\Annotation".
  void SetLayerAnnotation();

  // --- Normalisation into the own tree ---
  // Copies one key of the description (see tKeyMode); the value written, or
  // the empty text when nothing was written.
  CString WriteKey(const char* key, int mode, const char* def);
  // Copies the plug type and writes its class identifier; the plug type.
  CString SetKeyPlug();
  // The whole normalisation; the first refusal ends it, what was written
  // before stays.
  void SetLayerBaseInfo();

  // The class identifier of a plug type name (compared without regard to
  // case); null for an unsupported name.
  static const GUID* FindClsid(const char* plugType);

  CXMLTree m_Description;

 private:
  void ReadQuietly(const char* text);
  int GetInt(const char* key, int def);
  double GetDouble(const char* key);
};

// Writes a key tree out as XML text (unindented).
CString XMLTreeToText(CXMLTree& tree);
