// CInfoTree: the object tree, the application's control 1. In this form it
// keeps named groups under parents, finds them and deletes branches; its
// project part reads nothing yet.
// Threads: the browser's thread only.
#pragma once

#include <map>
#include <string>

#include "app/objects/ControlData.h"

class CInfoTree : public CControlData {
 public:
  static constexpr unsigned long kTopLevel = 0xFFFF0000ul;

  int Load(COVProfile&, int) override { return 1; }
  // Forgets every group.
  void UnLoad() override { m_Groups.clear(); }
  // A new group under parent; its handle (never 0).
  unsigned long AddGroup(const char* name, unsigned long parent, int, int);
  // The group's name, or null when there is none.
  const char* FindItem(unsigned long item) const;
  // Deletes the group and everything under it; 1 when it existed.
  int DeleteBranch(unsigned long item, int, int);

 private:
  struct Group {
    std::string name;
    unsigned long parent;
  };
  std::map<unsigned long, Group> m_Groups;
  unsigned long m_nNext = 1;
};
