// The engine's download pool as its initialisation and shut-down make and
// end it: g_Inet3DPool, whose failures are reported into the engine's last
// error (SetLomixD3DError: code 40046 and the failure's text).
//
// Threads: the browser's thread, at start-up and shut-down. The pool's
// download threads then call the error reporter, which takes the error
// record's own lock.
#pragma once

// Creates g_Inet3DPool with SetLomixD3DError as its error reporter; 0, or 1
// when the pool exists already (it is left as it is).
int LomixCreateDownloadPool();
// Stops the pool's threads, deletes it and clears g_Inet3DPool; 0, also when
// there is none.
int LomixDeleteDownloadPool();
