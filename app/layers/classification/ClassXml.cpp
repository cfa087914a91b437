/*
 * Keeps the one installed factory of XML documents and hands out documents from it, falling back
 * to an inert one so that callers never receive null. The two helpers let null elements pass
 * through, so writers can chain calls without testing each result.
 */
#include "app/layers/classification/ClassXml.h"

#include <utility>

namespace {

// The empty service's document: nothing loads, nothing is created, nothing
// is found.
class CEmptyClassXmlDocument : public CClassXmlDocument {
 public:
  bool LoadXml(const CString&) override { return false; }
  CClassXmlNode* CreateElement(const char*) override { return nullptr; }
  std::vector<CClassXmlNode*> SelectNodes(const char*) override { return {}; }
};

ClassXmlFactory& Factory() {
  static ClassXmlFactory factory;
  return factory;
}

}  // namespace

void SetClassXmlFactory(ClassXmlFactory factory) { Factory() = std::move(factory); }

std::unique_ptr<CClassXmlDocument> CreateClassXmlDocument() {
  if (Factory()) {
    // A factory that returns null also ends in the empty document below.
    if (auto document = Factory()()) return document;
  }
  return std::make_unique<CEmptyClassXmlDocument>();
}

CClassXmlNode* CreateTextElement(CClassXmlDocument& document, const char* name, const CString& text) {
  CClassXmlNode* node = document.CreateElement(name);
  if (node) node->SetText(text);
  return node;
}

void AppendIfAny(CClassXmlNode* parent, CClassXmlNode* child) {
  if (parent && child) parent->AppendChild(child);
}
