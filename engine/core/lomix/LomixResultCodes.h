// The engine's result codes that the objects, models and labels answer to
// their callers through the engine's programming interface. 0 is success.
#pragma once

// Arguments and handles.
constexpr int LOMIX_ERR_NULL_HANDLE = 20004;       // a null primitive, label or building handle
constexpr int LOMIX_ERR_NULL_OBJECT = 20005;       // a null object
constexpr int LOMIX_ERR_GENERIC = 20008;           // the generic error (a failed conversion)
constexpr int LOMIX_ERR_NOTHING_ADDED = 20010;     // nothing was added
constexpr int LOMIX_NOT_INPLEMENTED = 20012;       // the operation is not available for the object
constexpr int LOMIX_ERR_OUT_OF_RANGE = 20013;      // a value out of its range
constexpr int LOMIX_ERR_BUILDING_VERTICES = 20023; // a building with a wrong vertex count
constexpr int LOMIX_ERR_NOT_A_BUILDING = 20025;    // the primitive is not a building

// Models, meshes and geometry.
constexpr int LOMIX_ERR_MODEL_NOT_LOADED = 40003;  // a model could not be loaded
constexpr int LOMIX_ERR_TOO_FEW_VERTICES = 40050;  // too few vertices, or vertex lists the engine cannot index
constexpr int LOMIX_ERR_MISSING_ARGUMENT = 40055;  // a required argument is missing
constexpr int LOMIX_ERR_MESH_NOT_BUILT = 40056;    // a mesh could not be built
constexpr int LOMIX_ERR_GEO_TEXTURE = 40215;       // the geo-texture's raster source failed

// The building builder's warnings; their texts are the engine's own.
constexpr int LOMIX_WARN_BUILDING_TEXTURES = 22001;
constexpr int LOMIX_WARN_BUILDING_TEXTURE_DATA = 22002;
constexpr int LOMIX_WARN_BUILDING_FACES_COLOURED = 22003;
constexpr int LOMIX_WARN_BUILDING_TOO_MANY_VERTICES = 22005;
inline constexpr const char* kLomixWarnBuildingTexturesText = "Warning: Could not display building textures";
inline constexpr const char* kLomixWarnBuildingTextureDataText = "Warning: Wrong building texture data";
inline constexpr const char* kLomixWarnBuildingFacesColouredText =
    "Warning: Some of the building faces are displayed\nas single color instead of textures";
inline constexpr const char* kLomixWarnBuildingTooManyVerticesText =
    "Warning: Some of the buildings include more than the supported number of vertices and will not be "
    "displayed.";

// The terrain queries answer MPT_ERR_NO_ENGINE (-24) and MPT_ERR_NO_RENDER (-25)
// of the database interface (engine/streaming/mptrender/MPTRender.h).
