// Text on the engine's bitmap surfaces (see SysBitmap.h): text colour,
// fonts from the layer's font cache, drawing and measuring. Texts are 8-bit
// (ISO-8859-1); colours are the callers' 0x00BBGGRR values. Without the
// toolkit's GUI nothing is drawn and sizes are 0 x 0.
// Threads: the browser's thread only.
#pragma once

class CLomixBitmap;

// Sets the text colour; returns the previous one (callers restore it).
unsigned long SysLomixSetTextColor(CLomixBitmap* bitmap, unsigned long colour);
// Does nothing (text is drawn without a background); 1.
int SysLomixSetBkMode(CLomixBitmap* bitmap, int mode);
// Selects a font handle (0: the default font, "Sans" 12 pt); returns the
// previously selected handle (0 when none was).
unsigned long SysLomixSelectFont(CLomixBitmap* bitmap, unsigned long font);
// Whether the two handles are the same font object.
int SysLomixCompareFonts(unsigned long a, unsigned long b);
// Draws the first n characters (fewer when the text ends first) at (x, y)
// in the selected font and the text colour; 1.
int SysLomixTextOut(CLomixBitmap* bitmap, int x, int y, char* text, int n);
// Measures the first n characters: in the bitmap's context with its font,
// or with a null bitmap in the given font. Writes width and height; 1.
int SysLomixGetTextSize(CLomixBitmap* bitmap, char* text, int n, unsigned long font, int* width,
                        int* height);
