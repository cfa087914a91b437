// The COM XML document: it cannot be created on this platform.
// CreateInstance answers the success code 0 but creates nothing, so
// GetInterfacePtr stays null and every attempt of the application layer to
// create a document takes its failure path. The node calls are reached only
// through empty pointers: an empty pointer's -> leads to one shared inert
// object, whose every call gives an empty node, list, text or value.
#pragma once

#include <cstddef>

#include "wximpl/base/Win32Types.h"
#include "wximpl/util/ComValue.h"

// An interface pointer that is always empty: it converts to a null raw
// pointer (so tests against null hold), and its -> reaches the interface's
// inert object rather than a null one.
template <typename I> class TComPtr {
 public:
  TComPtr() = default;
  TComPtr(std::nullptr_t) {}

  // Creates nothing; the success code 0.
  HRESULT CreateInstance(const char*) { return 0; }
  I* GetInterfacePtr() const { return nullptr; }
  operator I*() const { return nullptr; }
  I* operator->() const { return &Inert(); }

 private:
  static I& Inert() {
    static I inert;
    return inert;
  }
};

class IXMLDOMNode;
class IXMLDOMNodeList;
typedef TComPtr<IXMLDOMNode> IXMLDOMNodePtr;
typedef TComPtr<IXMLDOMNodeList> IXMLDOMNodeListPtr;

class IXMLDOMNode {
 public:
  IXMLDOMNodePtr GetfirstChild() const { return nullptr; }
  IXMLDOMNodePtr GetnextSibling() const { return nullptr; }
  IXMLDOMNodePtr selectSingleNode(const char*) const { return nullptr; }
  IXMLDOMNodeListPtr selectNodes(const char*) const { return nullptr; }
  _bstr_t Gettext() const { return _bstr_t(); }
  _bstr_t Getxml() const { return _bstr_t(); }
  _variant_t getAttribute(const char*) const { return _variant_t(); }
  void setAttribute(const char*, long) {}
  template <typename... Args> void appendChild(Args&&...) {}
};

class IXMLDOMNodeList {
 public:
  IXMLDOMNodePtr Getitem(unsigned int) const { return nullptr; }
  long Getlength() const { return 0; }
};

class IXMLDOMDocument : public IXMLDOMNode {
 public:
  short loadXML(_bstr_t) const { return 0; }
  IXMLDOMNodePtr createNode(long, _bstr_t, _bstr_t) { return nullptr; }
  IXMLDOMNodePtr selectSingleNode(_bstr_t) { return nullptr; }
};
typedef TComPtr<IXMLDOMDocument> IXMLDOMDocumentPtr;

// The interface behind the document pointer that the application creates.
class IXMLDOMDocument2 : public IXMLDOMDocument {
 public:
  short loadXML(const char*) const { return 0; }
  IXMLDOMNodePtr selectSingleNode(const char*) { return nullptr; }
};
typedef TComPtr<IXMLDOMDocument2> IXMLDOMDocument2Ptr;
