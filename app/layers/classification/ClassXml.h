// The XML documents through which classifications are read and written.
// The platform has no XML document component, so the product works with
// the empty service: a document loads nothing, creates no element and finds
// no node, and every read and write through it takes no effect. A working
// service may be installed in its place (the tests install one), which the
// readers and writers use unchanged.
//
// Nodes belong to their document and live as long as it does; an element a
// document creates may be appended to one element of the same document.
// Threads: the browser's thread only.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "wximpl/string/String.h"

// The error of the classification readers and writers: the XML error code
// 0x80000000 and a description.
class CClassXmlError {
 public:
  static constexpr unsigned kCode = 0x80000000u;
  explicit CClassXmlError(const CString& description = CString("XML error")) : m_strDescription(description) {}
  unsigned Error() const { return kCode; }
  const CString& Description() const { return m_strDescription; }

 private:
  CString m_strDescription;
};

class CClassXmlNode {
 public:
  virtual ~CClassXmlNode() = default;
  // The elements at a path below this node: names separated by "/", each
  // step taking the children of that name; a path beginning with "//"
  // takes the elements of that name anywhere in the document.
  virtual std::vector<CClassXmlNode*> SelectNodes(const char* path) = 0;
  // The first element SelectNodes gives, or null.
  CClassXmlNode* SelectSingleNode(const char* path) {
    const std::vector<CClassXmlNode*> nodes = SelectNodes(path);
    return nodes.empty() ? nullptr : nodes.front();
  }
  // The text content of the element and its descendants.
  virtual CString GetText() const = 0;
  virtual void SetText(const CString& text) = 0;
  // false (value unchanged) when the attribute is missing.
  virtual bool GetAttribute(const char* name, CString& value) const = 0;
  virtual void SetAttribute(const char* name, const CString& value) = 0;
  // Appends an element of the same document that has no parent yet.
  virtual void AppendChild(CClassXmlNode* child) = 0;
  // The XML text of the element.
  virtual CString GetXml() const = 0;
};

class CClassXmlDocument {
 public:
  virtual ~CClassXmlDocument() = default;
  // Replaces the document's content by the parsed text; false when it does
  // not parse.
  virtual bool LoadXml(const CString& text) = 0;
  // A new element without parent; null when the document creates none.
  virtual CClassXmlNode* CreateElement(const char* name) = 0;
  // SelectNodes from the document itself (its top element is its child).
  virtual std::vector<CClassXmlNode*> SelectNodes(const char* path) = 0;
  CClassXmlNode* SelectSingleNode(const char* path) {
    const std::vector<CClassXmlNode*> nodes = SelectNodes(path);
    return nodes.empty() ? nullptr : nodes.front();
  }
};

// A new element holding text; null when the document creates none.
CClassXmlNode* CreateTextElement(CClassXmlDocument& document, const char* name, const CString& text);
// Appends child to parent when both exist.
void AppendIfAny(CClassXmlNode* parent, CClassXmlNode* child);

using ClassXmlFactory = std::function<std::unique_ptr<CClassXmlDocument>()>;

// Installs the service that makes documents; an empty factory restores the
// empty service.
void SetClassXmlFactory(ClassXmlFactory factory);
// A new document of the installed service.
std::unique_ptr<CClassXmlDocument> CreateClassXmlDocument();
