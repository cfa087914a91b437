// CRoute: the routes of a project. In this form there are none: nothing is
// read, nothing is found.
// Threads: the browser's thread only.
#pragma once

class CRoute {
 public:
  void UnLoad() {}
  void* FindSerial(unsigned long) { return nullptr; }
};
