// The programming interface's label entries: labels composed from loadable
// types of the world's types registry (a text with its font, a frame image,
// a border) and handed to the label layer (visual type 11), then changed and
// queried through the label's own operations. A label handle is the layer's
// CLabel, untyped.
//
// A label made by the adding calls owns its composed picture: removing the
// label releases it. A creation that fails gives back every type reference
// it took, so the registry ends as it was before the call.
//
// Threads: the browser's thread only.
#pragma once

#include "engine/core/lomix/Lomix.h"

class Anim3DType;

// ---- Creation ----
// A text label at position (x, height, y) from the record: its text with a
// font, beside or over the record's image, inside the frame when one is
// given. 0 with the label in *label; 20003 when a type cannot be made (no
// label, the registry as before); 20004 for a null output, record or
// position.
int LomixLabelAddText(void** label, _LomixLabel* record, double* position, int alignV, int alignH, double scale,
                      LomixLabelFrame* frame);
// An image label (file name may be empty: the frame alone); the scale
// follows the negative-scale rule. 0, 20003 or 20004 (a null output, folder,
// file name or position).
int LomixLabelAddImage(void** label, const char* folder, const char* file, double* position, int alignV,
                       int alignH, double scale, LomixLabelFrame* frame);
// A label showing an existing texture, composing nothing. Always 0.
int LomixLabelAdd(void** label, void* texture, double* position, int alignV, int alignH, double scale);
// The common step: the label layer (made on first use) makes a label from a
// texture (index 0), an animated type (1) or a list of types (-1, a
// CLomixList). Always 0; *label is untouched when there is no layer.
int LabelAdd(void** label, void* source, int index, double* position, int alignV, int alignH, double scale);

// ---- Changes and queries: 20004 for a null handle, else 0 unless told ----
// Removes and deletes the label, releasing the picture it owns.
int LomixLabelRemove(void* label);
int LomixLabelSetPosition(void* label, double x, double height, double y);
int LomixLabelMovePosition(void* label, double dx, double dheight, double dy);
int LomixLabelSetOrientation(void* label, double pitch, double yaw, double roll);
// 0 or below: faces the viewer; above 0: keeps its own orientation.
int LomixLabelSetLockMode(void* label, int mode);
// Stores the scale after the negative-scale rule.
int LomixLabelSetScale(void* label, double scale);
int LomixLabelGetScale(void* label, double* scale);
// The picture's size times the scale; 20004 for a null output as well.
int LomixLabelGetSize(void* label, double* width, double* height);
int LomixLabelSetMinSize(void* label, int size);
int LomixLabelSetMinHeight(void* label, double height);
int LomixLabelSetLimitedGrowing(void* label, int on);
int LomixLabelSetLimitGrowScale(void* label, double scale);
int LomixLabelSetVisible(void* label, int visible);
// A leader line (colour 0xAARRGGBB) to the ground under the label (null
// point), to the point (relative 0) or to the label's position plus it.
int LomixLabelSetLine(void* label, unsigned long colour, double* point, int relative);
int LomixLabelRemoveLine(void* label);
int LomixLabelSetSelection(void* label, unsigned long colour);
int LomixLabelRemoveSelection(void* label);
// The part of the picture shown; all four 0 shows the whole picture.
int LomixLabelSetSubImage(void* label, float left, float top, float width, float height);
// One time per exposure class into seconds; 20032 when the label keeps none.
int LomixLabelGetExposureTime(void* label, double* seconds);
int LomixLabelResetExposureTime(void* label);

// ---- Fonts and frames ----
// The number of fonts in the graphics manager's list (0 without one).
// Always 0.
int LomixLabelGetNumFonts(int* count);
// Copies the font description (kFontRecordSize bytes) of entry index when
// it is listed; nothing otherwise. Always 0.
int LomixLabelGetFont(void* font, int index);
// *count := the frames the frame image defines, -1 when the image cannot be
// read; 20031 when no border type can be made for the path (count 0).
int LomixGetNumberOfFrames(const char* path, int* count);
// Checks nothing: 1.
int CheckLabelForSIMPLE(_LomixLabel* record, void* textType);

// The negative-scale rule: a scale of 0 or more stays; a negative one is made
// positive unless the type's description (its image's file name) ends in
// "gif" (any case), when it becomes a scale per pixel of the image's width
// (scale / -width) once the image is read, and stays negative before. A
// missing type keeps the negative scale.
double LabelScaleForImage(double scale, const Anim3DType* type);
