// CMessageCenter: the project's messages. DisplayMessage offers a message
// to the page as the "owner_serial" text of its owner and number, with the
// text it was given as the source.
// Threads: the browser's thread only.
#pragma once

class CMessageCenter {
 public:
  void DisplayMessage(unsigned long owner, unsigned long serial, const char* text);
  void Unload() {}
};
