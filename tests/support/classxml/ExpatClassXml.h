// A working classification XML document service over expat, for tests and
// fuzz targets: elements with attributes and text, path selection ("A/B"
// by child names, "//A" anywhere) and the XML text of an element.
#pragma once

#include "app/layers/classification/ClassXml.h"

namespace orvtest {

// Installs the working service for the life of the object and restores
// the empty one after.
class ScopedExpatClassXml {
 public:
  ScopedExpatClassXml();
  ~ScopedExpatClassXml();
  ScopedExpatClassXml(const ScopedExpatClassXml&) = delete;
  ScopedExpatClassXml& operator=(const ScopedExpatClassXml&) = delete;
};

// A new working document.
std::unique_ptr<CClassXmlDocument> MakeExpatClassXmlDocument();

}  // namespace orvtest
