// The loading-abort callback that the engine's caller installs: asked while
// a database header is being read whether loading is to be abandoned.
#pragma once

enum eAbortAction {
  eAbortActionLoad = 1,  // a database is being opened (progress -1.0, no data)
};

// Non-zero: abandon loading.
typedef int (*MPTAbortCallback)(eAbortAction action, float progress, unsigned char* data, int length);
