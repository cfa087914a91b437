// The primitive family's setters: colours, modes, placement, turning,
// scaling, line width and pattern, drawing order, visibility and fade
// distances, user data and the building-only calls.
//
// Each setter checks the handle (null: LOMIX_INSTANCE_IS_NULL), hands its
// values to the primitive's own operation and, for a primitive painted into
// the terrain (drawing mode other than 0), asks for the terrain blocks under
// it to be redrawn: those that change what the primitive covers redraw its
// area before the change and after it, the others only after it. The
// operation's own result is not passed on: a setter answers 0, except that a
// setter of numbers refuses NaN and infinities with LOMIX_OUT_OF_RANGE and
// changes nothing (such a value would reach the drawing and the redrawn
// area), and LomixPrimitiveRotateMat answers LOMIX_OBJECT_IS_NULL for a null
// matrix (there is none to read).
//
// Handles are the primitives the adding calls gave back (CPrimitive*).
//
// Threads: the browser's thread only.
#pragma once

#include "engine/core/lomix/LomixResultCodes.h"

// Colours: red, green, blue and opacity from 0 to 1. Redrawn after.
int LomixPrimitiveSetFillColor(void* handle, double red, double green, double blue, double opacity);
int LomixPrimitiveSetOutlineColor(void* handle, double red, double green, double blue, double opacity);
// The colour behind a patterned line.
int LomixPrimitiveSetLineBackColor(void* handle, double red, double green, double blue, double opacity);
// The primitive's fill, pivot and line-pattern values, passed on unchanged.
int LomixPrimitiveSetFillMode(void* handle, int mode);
int LomixPrimitiveSetPivotMode(void* handle, int mode);
int LomixPrimitiveSetLinePattern(void* handle, unsigned int pattern);
// The drawing order of terrain-drawn primitives (kept as a float).
int LomixPrimitiveSetOrder(void* handle, double order);

// Placement (x, height, y); redrawn before and after.
int LomixPrimitiveSetPivot(void* handle, double x, double height, double y);
int LomixPrimitiveSetPosition(void* handle, double x, double height, double y);
int LomixPrimitiveMovePosition(void* handle, double dx, double dheight, double dy);
int LomixPrimitiveScale(void* handle, double sx, double sheight, double sy);
// A 3 x 3 matrix given row by row (9 doubles); null: LOMIX_OBJECT_IS_NULL.
int LomixPrimitiveRotateMat(void* handle, double* matrix);
// Pitch, yaw and roll in degrees.
int LomixPrimitiveSetOrientation(void* handle, double pitch, double yaw, double roll);
// Turns further by three angles in degrees.
int LomixPrimitiveRotate(void* handle, double pitch, double yaw, double roll);
// Three angles in radians; the first turns the other way round from the
// primitive's own RotateAngle (its sign is reversed).
int LomixPrimitiveRotateAngle(void* handle, double pitch, double yaw, double roll);
int LomixPrimitiveSetLineWidth(void* handle, double width);

// Fade distances; a negative distance means no limit (-1). Never redraws.
int LomixPrimitiveSetMinMaxVisibilityDistance(void* handle, double minimum, double maximum);

// Texture settings; none redraws the terrain except the placement, which is
// redrawn after.
struct LomixFaceMaterial;
// A plain texture from the material's image (its rotation and scales).
int LomixPrimitiveSetTexture(void* handle, LomixFaceMaterial* material);
// The placement of the geo-texture's raster in world coordinates.
int LomixPrimitiveSetTextureGeoInfo(void* handle, double left, double top, double right, double bottom);
// Applied to the values of an elevation source.
int LomixPrimitiveSetGeoTextureScaleAndOffset(void* handle, double scale, double offset);
// The key colour (given 0xAABBGGRR) or the missing-elevation value of the
// geo-texture, switched on by a non-zero flag; the two share their switch
// and value, the last call applies. Nothing without a geo-texture.
int LomixPrimitiveSetTextureImageKeyColor(void* handle, int flag, unsigned int colour);
int LomixPrimitiveSetTextureElevationNullValue(void* handle, int flag, float value);

// Shows (non-zero) or hides the primitive. The current value changes
// nothing; otherwise a terrain-drawn primitive is redrawn (its area after
// showing, before hiding) and one of drawing mode 3 asks for a refresh of
// the whole terrain (g_Refresh2).
int LomixPrimitiveSetVisible(void* handle, int visible);
int LomixPrimitiveGetVisible(void* handle, int* visible);

// Removes outline segments that run twice; the count removed into *count
// when given.
int LomixPrimitiveRemoveDuplicateEdges(void* handle, int* count);
// The primitive's manager puts it behind the others; 0 without a manager.
// The second argument is not used. Callers pass a valid handle: a null one
// answers LOMIX_INSTANCE_IS_NULL here and in the three calls below.
int LomixPrimitiveSendToBack(void* handle, int unused);
// The caller's pointer kept with the object.
int LomixPrimitiveSetUserData(void* handle, void* data);
int LomixPrimitiveGetUserData(void* handle, void** data);
// Keeps a label handle with the primitive.
int LomixPrimitiveAttachLabel(void* handle, void* label);

// Calls for buildings only: LOMIX_INSTANCE_IS_NULL on null,
// LOMIX_ERR_NOT_A_BUILDING when the primitive is not a building, else 0.
// They change nothing.
int LomixBuildingSetWallTexture(void* handle, int wall, void* texture);
int LomixBuildingSetShadedWalls(void* handle, int shaded);
int LomixBuildingSetWallColor(void* handle, int wall, double red, double green, double blue, double opacity);
