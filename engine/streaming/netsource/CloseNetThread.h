// The thread that tells a streaming server that this client leaves: it gets
// a small key tree as text ("Normal\\QRServer" = "host[$]:port",
// "Normal\\UserID" = the id the server gave in its header answer), makes its
// own connection to the server and sends the disconnect command. It owns
// everything it uses; shut-down waits for it and can abort its transfer
// (WaitForCloseNetThread, BlockCacheManager.h).
#pragma once

#include <cstdint>
#include <string>

#include "wximpl/base/Win32Types.h"

// The text the thread is started with.
std::string MakeCloseNetText(const std::string& host, int secure, int port, uint32_t userId);

// Reads such a text: the server and the user id (0 when the text has
// none); false when the text is not a key tree or names no server.
bool ReadCloseNetText(const std::string& text, std::string* server, long long* user);

// Starts the thread with that text and hands it to SetCloseNetThread. false
// when it cannot be started (nothing is sent then).
bool StartCloseNetThread(const std::string& text);

// Aborts the transfer of the running close thread, if any.
void AbortCloseNetThread();
