// The texture images of primitives: a primitive's texture record loads the
// material's texture file through the loader installed here, which makes the
// image as a model's texture is made (CMeshParser::LoadBmp, a composite
// around a frame type) and hands it over as an IGeoTextureImage. The
// composite names the raster source (its frame's file and folder), is ready
// once its load state is 2, and gives its first frame texture to the image
// fillers.
//
// Threads: the browser's thread (the registry's).
#pragma once

class CLomixTypesManager;

// Texture files of primitives are loaded through registry from now on; null
// removes the loader (a world going away with its registry). Either way the
// images made so far release their composites through their registry now,
// which must still live (with the device's texture manager): an image still
// held by a primitive keeps its file and folder names, is no longer ready and
// has no texture, and its own release later touches neither the registry nor
// the device.
void InstallGeoTextureImages(CLomixTypesManager* registry);

class CLomixLoadable;
class IGeoTextureImage;

// A composite image already made through registry (one reference, handed
// over) as a primitive's texture image.
IGeoTextureImage* WrapGeoTextureImage(CLomixTypesManager* registry, CLomixLoadable* composite);
