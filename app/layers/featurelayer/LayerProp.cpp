#include "app/layers/featurelayer/LayerProp.h"

#include <cstdio>

#include "app/layers/featurelayer/GroupLayerData.h"
#include "app/layers/groups/GroupData.h"
#include "wximpl/xml/XMLNode.h"

namespace {

// The part of text between the first open marker and the first close
// marker after it, without the markers; empty when either is missing.
CString Between(const CString& text, const char* open, const char* close) {
  const int start = text.Find(open);
  if (start < 0) return CString();
  const int from = start + static_cast<int>(CString(open).GetLength());
  const int end = text.Find(close, from);
  if (end < 0) return CString();
  return text.Mid(from, end - from);
}

// Whether an attribute field stays: bit 0 of the third number of its first
// XML attribute. A value with fewer than three numbers, or a field without
// any attribute, does not stay.
bool IsMarked(const CXMLNode& field) {
  if (!field.m_pAttrib || !field.m_pAttrib->m_pValue) return false;
  int first = 0;
  int second = -1;
  int third = 0;
  if (std::sscanf(field.m_pAttrib->m_pValue, "%d,%d,%d", &first, &second, &third) < 3) return false;
  return (third & 1) != 0;
}

}  // namespace

void BuildLayerAttributeFields(const CGroupLayerData* layer, CXMLTree& tree) {
  tree.Clean();
  CGroupData* group = layer ? layer->m_pGroup : nullptr;
  CGroupData* root = group ? group->GetRootLayer() : nullptr;
  if (!root) return;
  const CString attributes = Between(root->GetLayerBaseInfoStr(), "<Attributes>", "</Attributes>");
  const CString text = CString("<FieldsData>") + attributes + "</FieldsData>";
  tree.ReadFromBuffer(text, text.GetLength());
  CXMLNode* fields = tree.m_pRoot ? tree.m_pRoot->GetNode("FieldsData") : nullptr;
  if (!fields) {
    tree.Clean();
    return;
  }
  CXMLNode* next = nullptr;
  for (CXMLNode* field = fields->m_pChild; field; field = next) {
    next = field->m_pNext;
    if (!field->m_pName) continue;
    const CString name = field->m_pName;
    if (IsMarked(*field)) {
      field->Set(field->m_pValue, CString("[") + name + "]");
      continue;
    }
    // The first field of the name goes, as a path lookup finds it.
    CString path;
    path.Format("FieldsData\\%s", static_cast<const char*>(name));
    tree.m_pRoot->DelNode(path);
  }
}
