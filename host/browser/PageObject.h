// A page object for the plug-in to call: every method call is recorded as
// its name and its arguments written out ("OnLButtonDown(256,5,7)": numbers
// as they are, texts in quotes, booleans as true/false), in order. The
// plug-in's event sink calls the page so. Create it through the browser's
// createobject; the browser deallocates it.
// Threads: the browser's thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/browser/Browser.h"

struct CPageObject : NPObject {
  std::vector<std::string> calls;
  // Run after each call is recorded, with the method's name: what the page
  // does inside its handler.
  std::function<void(const std::string& method)> react;

  // A new page object in the current browser, one reference held by the
  // caller.
  static CPageObject* Create(NPP npp);
  static NPClass* Class();
};

// The variant written out as the page's log has it.
std::string DescribeVariant(const NPVariant& value);
