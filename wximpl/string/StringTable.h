// The string table: numbered texts read once from "strings.xml" in the
// resource folder (the folder "res" in the bundle's resources folder, once
// InitResource has found it), kept as UTF-8 for the life of the process.
// Browser's thread only; no lock.
//
// The file: a root element "stringtable" holding only elements "string",
// each with the attributes "id" (a decimal number) and "str" (the text).
// A missing or unreadable file, another root or a stray child leaves the
// table unloaded: every lookup fails and the next one reads the file again.
#pragma once

#include <string>

#include "wximpl/base/Win32Types.h"

// Sets text to the entry of id and returns 1; 0 (text unchanged) when there
// is no such entry or no table could be read.
BOOL StringTableLookup(unsigned int id, std::string& text);

// The file the table is read from: "strings.xml" in the resource folder that
// InitResource sets (GetResourceFolder()); empty before that, when no table
// is read and every lookup fails.
std::string StringTableFile();

// Empties the table and marks it unloaded, so that the next lookup reads the
// file again. For tests.
void StringTableReset();
