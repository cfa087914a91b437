// The process-wide font cache: CreateFont answers with a shared toolkit font,
// made once per combination of point size, boldness, style, underline and
// face (compared case-blind), and owned by the cache until it is emptied.
// A font handle is a pointer to the toolkit font.
//
// The lookup key is a weighted sum of the attributes, so different requests
// can share a key: a hit compares every attribute and the face that was
// asked for (the toolkit may answer with the family it resolved), and every
// font of a key stays findable.
//
// Fonts are made even without the toolkit's GUI. The cache is emptied by the
// layer's shut-down before the toolkit is, never by a static destructor.
// Threads: the browser's thread only; no lock.
#pragma once

#include "wximpl/base/Win32Types.h"

// The face used when none is given.
extern const char* const default_face_name;

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                 DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                 DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, const char* face);

// The point size of a logical height (12 for a height the table lacks).
int font_convert_size(int height);
// The face sum of the key: letters count their place in the alphabet
// (case-blind), other characters their byte value; 0 for null.
int ascii_str_sum(const char* text);
// The cached font for the attributes, made on the first request. Weight 1 or
// 2 is bold; any other weight is normal.
HFONT find_or_create(int pointSize, int width, int escapement, int orientation, int weight,
                     DWORD italic, DWORD underline, const char* face);
// 1 when both fonts exist, are valid and agree in weight, underline, style,
// point size, family and face name (case-sensitive); else 0.
int wxCompareFonts(void* a, void* b);

// Deletes every cached font, newest first. Called at the layer's shut-down.
void FontCacheEmpty();
// The number of fonts the cache holds.
int FontCacheCount();
