// The programming interface's entries for primitives that exist to change
// the terrain they are painted into: holes cut into it, modifications of its
// heights, and height-coloured gradients with their pseudo-colour tables.
//
// Every adding call sets *handle to null first: a call that makes nothing
// leaves it null.
//
// Threads: the browser's thread only.
#pragma once

// A hole of n points (at least 3, else 20017) painted into the terrain:
// kind 8, drawing mode 1, drawing order 999; the terrain under it is redrawn
// at once (or queued by an open batch). The float is not used.
int LomixPrimitiveAddTerrainHole(void** handle, int n, double* points, float unused);

// Triangles over n vertices that set (mode 1), raise (2) or lower (3) the
// terrain's heights, whose first borderCount vertices take the terrain's own
// height; the checks of LomixPrimitiveAddIndexedVector for its one list.
// Kind 7 with an elevation texture record, painted into the terrain (drawing
// mode 1, filled), whose terrain is redrawn at once.
int LomixPrimitiveAddTerrainModification(void** handle, int n, double* vertices, int indexCount,
                                         unsigned short* indices, int mode, int borderCount);

// A polygon that colours the terrain by height, drawn through the
// primitives' vertex rule: contours every 50 m from 0 m, contours on, no
// table, opacity 255.
int LomixPrimitiveAddTerrainVectorGradient(void** handle, int n, double* points, int closed);

// The pseudo-colour table of a "<PseudoColors>" text, shared with an equal
// one by its caption (one reference to the caller): 0, or 20004 when no
// table is made (a null text, a text without "<Caption>" and "</Caption>").
int LomixGradientCreate(void** table, const char* text);
// Gives back the caller's reference to a table from LomixGradientCreate
// (once it is attached to its gradients, which hold their own); null is
// ignored. 0.
int LomixGradientRelease(void* table);

// Attaches a table to a gradient (the old one loses its reference, the new
// one gains one; null only detaches) and sets its opacity; an opacity from 1
// to 254 also clears the fill colour's red, green, blue and lowest alpha
// bit. 0; 20004 for a null handle, 20013 when the primitive is not a
// gradient (it is left alone).
int LomixPrimitiveSetGradient(void* gradient, void* table, unsigned char opacity);

// The contour interval and base height in metres and the contour switch of
// a gradient. 0; 20004 for a null handle, 20013 for a number that is not
// finite or a primitive that is not a gradient.
int LomixPrimitiveSetContureInfo(void* gradient, double interval, double base, int contours);
