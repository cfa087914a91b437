// Headers of terrain databases that are not loaded: a database's header read
// by a unit reader of its own (the local reader, or the network reader for a
// name with '@'), with a minimal cache manager made for the call, so that
// an open database and its readers are left alone.
//
// Threads: the browser's thread; the network reader talks to the server on
// it (bounded by the reader's own waits).
#pragma once

#include "engine/core/lomix/Lomix.h"
#include "engine/streaming/dbname/DatabaseName.h"

// Opens the reader on the name as the engine's interface read it, reads the
// header and closes the reader: 0 and the header (a CHeader) in *header, or
// the failing step's code; -1 for a null output or a name that cannot be
// opened (its problem is not empty).
int UnloadedMPTOpen(const tDatabaseName& name, void** header);
