// The texts of the engine interface's result codes and the handler that ends
// the process when memory runs out.
//
// Threads: the browser's thread. The text buffer (g_LomixError) is shared:
// a text must be used or copied before the next call.
#pragma once

// The text of code in g_LomixError, which is returned:
// - 20000 to 30000: the interface's own texts (the first thirteen padded to
//   30 characters; codes without a text of their own give the generic
//   "UNKNOWN LOMIX ERROR           ");
// - 40000 to 40199: the last device error's detail text, followed by the
//   graphics manager's message for the last device code when there is a
//   manager and the code is not itself an interface code (40000 to 50000);
// - 40201 to 40215: the video texts, "%x" filled with the last device code
//   (40215 leaves the buffer as it is); 40216 to 40299 the empty text;
// - 1 to 9999 and -1 to -9999: the database's text (empty without a
//   database render object);
// - anything else: the graphics manager's message when there is a manager,
//   which on this platform writes nothing, so the previous text stays.
// Before the engine starts and after a failed start there is no graphics
// manager, and nothing is asked of it.
char* LomixGetErrorString(int code);

// The allocation-failure handler the initialisation installs: writes
// "[BV] Out of memory. Please free more space in your hard drive.\n" to the
// standard error stream and ends the process with status -1023.
[[noreturn]] void LomixNewHandler();
