// The primitive family's texture calls and queries: geo-referenced raster
// textures read through raster plug-ins, the texture made from a label's
// picture, and what a primitive's raster source says of itself.
//
// Threads: the browser's thread only.
#pragma once

#include "engine/core/lomix/Lomix.h"
#include "engine/core/lomix/LomixResultCodes.h"

// Gives the primitive a raster source, named by the material's texture, read
// through a raster plug-in: kind 3 colour imagery, 4 elevation. The eight
// texts (source group, system, datum, unit, then the destination's) and the
// number describe a reprojection, applied when the first text is given.
// *plugName naming a plug-in chooses it; otherwise the chosen plug-in's name
// is stored through plugName (a text the primitive keeps) and its number in
// the plug-in list in *plugNumber. 0; LOMIX_INSTANCE_IS_NULL on a null
// handle; LOMIX_ERR_GEO_TEXTURE when the source cannot be had or opened (the
// primitive then has no texture, and LomixGetErrorString of that code gives
// the plug-in's reason).
int LomixPrimitiveSetGeoTexture(void* handle, LomixFaceMaterial* material, int kind, char* sourceGroup,
                                char* sourceSystem, char* sourceDatum, char* sourceUnit, char* destinationGroup,
                                char* destinationSystem, char* destinationDatum, char* destinationUnit,
                                int projection, int* plugNumber, char** plugName);

// The raster source's extent: geo 1 with its corners (left, top, right,
// bottom); geo 0 with (0, 0) and its size in pixels when it has no
// geo-reference; all 0 and no name without a source. LOMIX_INSTANCE_IS_NULL
// when the handle or any of the first five outputs is null; name may be.
int LomixPrimitiveGetTextureGeoInfo(void* handle, int* geo, double* left, double* top, double* right,
                                    double* bottom, char** name);

// The raster plug-in's first working copy (null when the source is not
// open) and the source's level count.
int LomixPrimitiveGetGeoTexturePlug(void* handle, void** shell, int* levels);

// The file-dialog filter text of the raster plug-ins of kind 3 or 4; null
// for other kinds or when there are none.
const char* LomixPrimitiveGetTextureGeoFilters(int kind);

// Composes a label's picture (its image, its text, the frame when given)
// and reports its size in pixels through the outputs given. With a
// primitive, the picture becomes the primitive's texture for the material;
// without one the call only measures and keeps nothing. 0;
// LOMIX_INSTANCE_IS_NULL without a label; LOMIX_COULD_NOT_LOAD_ANIM when the
// text or the picture cannot be made.
int LomixPrimitiveSetTextureFromLabel(void* handle, LomixFaceMaterial* material, _LomixLabel* label,
                                      LomixLabelFrame* frame, int* width, int* height);
