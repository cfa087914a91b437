// The engine's result codes, each with its one name: what the objects, models,
// labels, the graphics layer and the programming interface answer to their
// callers. 0 is success. Every part of the engine returns these names; no
// other file defines a result code of its own.
#pragma once

// The interface's own codes, 20001 to 20043; the first thirteen are named as
// their texts read.
constexpr int LOMIX_OUT_OF_MEMORY = 20001;           // memory could not be obtained
constexpr int LOMIX_COULD_NOT_LOAD_MESH = 20002;     // a model could not be loaded
constexpr int LOMIX_COULD_NOT_LOAD_ANIM = 20003;     // a picture, texture or bitmap could not be made
constexpr int LOMIX_INSTANCE_IS_NULL = 20004;        // a null handle or a null required output
constexpr int LOMIX_OBJECT_IS_NULL = 20005;          // a null object
constexpr int LOMIX_WORLD_NOT_INITIALIZED = 20007;   // no graphics manager yet
constexpr int LOMIX_GENERIC_ERROR = 20008;           // the generic error
constexpr int LOMIX_COULD_NOT_ADD_PRIMITIVE = 20010; // nothing was added
constexpr int LOMIX_MPT_NOT_LOADED = 20011;          // no terrain database loaded
constexpr int LOMIX_NOT_INPLEMENTED = 20012;         // the operation is not available
constexpr int LOMIX_OUT_OF_RANGE = 20013;            // an unknown parameter or a value out of its range
constexpr int LOMIX_ERR_POLYLINE_TOO_SHORT = 20016;  // "A polyline requires at least two vertices"
constexpr int LOMIX_ERR_POLYGON_TOO_SHORT = 20017;   // "A polygon requires at least three vertices"
constexpr int LOMIX_ERR_INDICES_NOT_TRIANGLES = 20022; // an index count that is no multiple of 3
constexpr int LOMIX_ERR_BUILDING_VERTICES = 20023;   // a building with a wrong vertex count
constexpr int LOMIX_ERR_INDEX_OUT_OF_RANGE = 20024;  // an index past the vertices
constexpr int LOMIX_ERR_NOT_A_BUILDING = 20025;      // the primitive is not a building
constexpr int LOMIX_ERR_UNKNOWN_MODE = 20029;        // an unknown initialisation mode
constexpr int LOMIX_ERR_CACHE_SIZE_FIXED = 20030;    // the cache size is fixed while a database is loaded
constexpr int LOMIX_ERR_FRAMES_FILE = 20031;         // the frame image could not be taken
constexpr int LOMIX_ERR_EXPOSURE = 20032;            // no or wrong exposure parameters
constexpr int LOMIX_ERR_NO_TERRAIN_DRAWER = 20036;   // no terrain drawer can be made
constexpr int LOMIX_ERR_PREPARE_FAILED = 20039;      // a model stream or list could not be prepared

// Warnings, 22001 to 22005; the building builder's texts are the engine's own.
constexpr int LOMIX_WARN_BUILDING_TEXTURES = 22001;
constexpr int LOMIX_WARN_BUILDING_TEXTURE_DATA = 22002;
constexpr int LOMIX_WARN_BUILDING_FACES_COLOURED = 22003;
constexpr int LOMIX_WARN_RETRY_LATER = 22004;        // a reload that must be tried again later
constexpr int LOMIX_WARN_BUILDING_TOO_MANY_VERTICES = 22005;
inline constexpr const char* kLomixWarnBuildingTexturesText = "Warning: Could not display building textures";
inline constexpr const char* kLomixWarnBuildingTextureDataText = "Warning: Wrong building texture data";
inline constexpr const char* kLomixWarnBuildingFacesColouredText =
    "Warning: Some of the building faces are displayed\nas single color instead of textures";
inline constexpr const char* kLomixWarnBuildingTooManyVerticesText =
    "Warning: Some of the buildings include more than the supported number of vertices and will not be "
    "displayed.";

// Device and model codes, 40000 to 40399.
constexpr int LOMIX_ERR_MODEL_NOT_LOADED = 40003;    // a model could not be loaded
constexpr int LOMIX_ERR_NO_GRAPHICS_MANAGER = 40004; // the graphics manager is missing
constexpr int LOMIX_ERR_NO_VIEWS = 40025;            // extra views are not supported
constexpr int LOMIX_ERR_NO_MODEL_OBJECT = 40030;     // no model object was made
constexpr int LOMIX_ERR_CANNOT_CREATE = 40042;       // a texture, vertex object or list could not be made
constexpr int LOMIX_ERR_LOAD_FAILED = 40046;         // a download, file, picture or resource failed; the text says which
constexpr int LOMIX_ERR_TOO_FEW_VERTICES = 40050;    // too few vertices, or vertex lists the engine cannot index
constexpr int LOMIX_ERR_MISSING_ARGUMENT = 40055;    // a required argument is missing
constexpr int LOMIX_ERR_MESH_NOT_BUILT = 40056;      // a mesh could not be built
constexpr int LOMIX_ERR_NO_VSYNC = 40057;            // vertical sync is not supported
constexpr int LOMIX_ERR_NO_TEXTURE_MORPH = 40059;    // texture morphing is not available
constexpr int LOMIX_ERR_OUT_OF_TEXTURES = 40066;     // textures ran out during the frame
constexpr int LOMIX_ERR_NOT_UNLOADABLE = 40068;      // the object may not be unloaded and was kept
constexpr int LOMIX_SHADOW_ANOTHER_PASS = 40069;     // the shadow pass asks for one more round
constexpr int LOMIX_ERR_VIDEO_UNSUPPORTED = 40203;   // video textures are not available
constexpr int LOMIX_ERR_GEO_TEXTURE = 40215;         // the geo-texture's raster source failed
constexpr int LOMIX_ERR_NO_PIXEL_FORMAT = 40301;     // no pixel format for the drawing context

// The terrain queries answer MPT_ERR_NO_ENGINE (-24) and MPT_ERR_NO_RENDER (-25)
// of the database interface (engine/streaming/mptrender/MPTRender.h).
