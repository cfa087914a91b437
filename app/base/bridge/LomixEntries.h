// The one table of engine entry points through which the application's
// bridges reach the engine. It starts as the engine's own Lomix* functions;
// tests install a table of their own to record single calls or make them
// fail, and install null to go back to the engine's.
// Threads: the browser's thread only.
#pragma once

#include "engine/api/stubs/LomixStubs.h"
#include "engine/core/lomix/Lomix.h"
#include "engine/streaming/mapdata/AbortCallback.h"

// A plain aggregate without defaults or constructor. LomixEngineEntries fills it by position, so a
// new member needs its function at the same place in that list. Copying a table copies just the
// pointers, so a test can copy the engine's and replace one entry.
struct tLomixEntries {
  // Start and shut-down.
  int (*Initialize)(_LomixInit* init);
  // CLomixGeneral calls this after a failed Initialize too, not just when a running engine is
  // closed.
  int (*UnInit)();
  // Takes the same kind of record as Initialize. CLomixGeneral keeps one record, changes single
  // fields and hands over the whole, so earlier settings such as the stretch go along with each
  // change.
  int (*ReSetInitParameters)(_LomixInit* init);
  // The id is tested as bits. Go2Hel and Go2Hal start it at 0 and do not look at the result code,
  // so an id left unwritten counts as a switchable library.
  int (*GetActiveGraphicLib)(int* id);
  // CLomixGeneral takes the hardware answer only when the result is 0, and ignores the second one.
  int (*IsWorkingWithHW)(int* hardware, int* other);
  // The one entry that returns a text instead of a result code. CLomix::TranslateError turns a
  // null into an empty text.
  char* (*GetErrorString)(int code);
  // The terrain database and the project.
  int (*MPTOpen)(const char* name, int* engineTypes);
  // Given 1 or 2, chosen from the bits that MPTOpen reports. The terrain counts as loaded only
  // after this call succeeds, not after the open alone.
  int (*MPTSetEngineType)(int type);
  // Comes before ProjectClose when the terrain is unloaded.
  int (*MPTUnload)();
  int (*MPTSetTerrainTextureMorph)(int on);
  int (*ProjectOpen)(const char* path);
  // The shared default label is taken out of the engine before this call.
  int (*ProjectClose)();
  int (*MPTGetGeoCoords)(_MPTGEOCOORD* geo);
  int (*MPTGetHeight)(_MPTVIEWPOINT* at, double* height, int mode, double resolution, double* out,
                      unsigned long objectKinds, int* kind, void** object);
  int (*MPTGetType)(_MPTVIEWPOINT* at, unsigned char* type);
  // A plain function pointer with no data argument, so a callback that needs state must find it
  // elsewhere.
  int (*SetAbortCB)(MPTAbortCallback callback);
  // Parameters.
  int (*GetParam)(int id, double* value);
  // Values travel as double for all ids, including colours: a 32-bit colour fits a double exactly.
  int (*SetParam)(int id, double value);
  // Frames and views.
  int (*Render)(_MPTVIEWPOINT* viewpoint, _MPTMATRIX* matrix, double minNearClip);
  // Takes no viewpoint. DrawView calls it last, after the overlay and the tooltip are drawn.
  int (*ViewRender)();
  int (*SetCameraPosition)(_MPTVIEWPOINT* viewpoint, _MPTMATRIX* matrix);
  int (*World2Screen)(_Vec4D* in, _Vec4D* out);
  int (*ScreenToWorld)(int x, int y, _LomixVec* point, int* type, void** object, unsigned long flags);
  int (*LockZbuffer)();
  int (*UnLockZbuffer)();
  int (*GetZbufferValue)(int x, int y, int* value);
  int (*GetZbuffer)(_LomixInit* init, double* values);
  int (*GetRenderDC)(void** dc);
  int (*ReleaseRenderDC)(void* dc);
  int (*IsRenderVisible)(int* visible);
  int (*SetExposureTimeParams)(int count, int* thresholds, int flag);
  int (*ResetExposureTime)();
  int (*SetProgressCB)(tLomixProgressCallback callback);
  // Labels, primitives and models.
  int (*LabelAddText)(void** label, _LomixLabel* record, double* position, int alignV, int alignH, double scale,
                      LomixLabelFrame* frame);
  int (*LabelSetVisible)(void* label, int visible);
  // The closing of a project passes the instance that Detach gave up, so the label object no
  // longer holds it here.
  int (*LabelRemove)(void* label);
  int (*PrimitiveSetUserData)(void* handle, void* data);
  int (*PrimitiveSetMinMaxVisibilityDistance)(void* handle, double minimum, double maximum);
  int (*D3DGetObjectParams)(void* object, unsigned long* flags);
  int (*D3DSetObjectParams)(void* object, unsigned long flags);
  // Geodesy.
  int (*GeoDist)(double* distance, const double* first, const double* second, void* handle);
  int (*GeoAim)(const double* first, const double* second, double* pitch, double* yaw, void* handle);
  // Yaw is passed by address, unlike pitch and roll, so the call can change it along with the
  // position: pass a copy where the old values are still needed.
  int (*GeoMove)(double* x, double* y, double* z, double pitch, double* yaw, double roll, double a, double b,
                 double c, void* handle);
  int (*GeoCreateCoordSys)(void** handle, const char* group, const char* name, const char* datum, const char* unit,
                           const double* basePoint);
  int (*GeoReleaseCoordSys)(void* handle);
  int (*GeoLatLong2Metric)(double longitude, double height, double latitude, double* x, double* y, double* z,
                           void* handle);
  // The label bridge.
  int (*LabelAddImage)(void** label, const char* folder, const char* file, double* position, int alignV, int alignH,
                       double scale, LomixLabelFrame* frame);
  // Positions go as x, height, y, with the height in the middle, here and in the primitive and
  // model entries. All three are double, so the order x, y, height would compile and misplace the
  // object.
  int (*LabelSetPosition)(void* label, double x, double height, double y);
  int (*LabelSetOrientation)(void* label, double pitch, double yaw, double roll);
  int (*LabelSetLockMode)(void* label, int mode);
  int (*LabelSetScale)(void* label, double scale);
  int (*LabelGetScale)(void* label, double* scale);
  int (*LabelGetSize)(void* label, double* width, double* height);
  // A whole number, while LabelSetMinHeight takes a double: a fraction given here is cut off, so
  // 2.7 arrives as 2.
  int (*LabelSetMinSize)(void* label, int size);
  int (*LabelSetMinHeight)(void* label, double height);
  int (*LabelSetLimitedGrowing)(void* label, int on);
  int (*LabelSetLine)(void* label, unsigned long colour, double* points, int count);
  int (*LabelRemoveLine)(void* label);
  int (*LabelSetSelection)(void* label, unsigned long colour);
  int (*LabelRemoveSelection)(void* label);
  int (*LabelGetExposureTime)(void* label, double* seconds);
  int (*LabelResetExposureTime)(void* label);
  int (*GetNumberOfFrames)(const char* path, int* count);
  // The primitive bridge.
  int (*PrimitiveRemove)(void* handle);
  // The Add entries take the address of the caller's handle, the later ones the handle itself. A
  // void** converts silently to void*, so writing &handle where handle is meant compiles and
  // passes the wrong pointer.
  int (*PrimitiveAddVector)(void** handle, int n, double* points, int closed);
  int (*PrimitiveAddSplineVector)(void** handle, int n, double* points, int closed);
  int (*PrimitiveAddBuilding)(void** handle, int n, double* points);
  // The indices are unsigned short, so the largest vertex number is 65535; a bigger mesh must be
  // split. Each count stands before its array.
  int (*PrimitiveAddBuildingMesh2)(void** handle, int faceCount, LomixFaceMaterial2** faces, int vertexCount,
                                   double* vertices, int indexCount, unsigned short* indices, int uvCount,
                                   double* uvs, double* pivot);
  // One count serves both int arrays, so they must be of equal length.
  int (*PrimitiveAddIndexedBuilding)(void** handle, int n, double* points, int count, int* first, int* second);
  int (*PrimitiveAddCircle)(void** handle, double* centre, double radius, int segments);
  int (*PrimitiveAddArc)(void** handle, double* centre, double radiusX, double radiusY, double start, double end,
                         int segments);
  int (*PrimitiveAddPoint)(void** handle, double* position, int style);
  // Two index lists, each with its own count, both limited to 65535 by their type.
  int (*PrimitiveAddIndexedVector)(void** handle, int n, double* vertices, int indexCount, unsigned short* indices,
                                   int edgeCount, unsigned short* edges);
  int (*PrimitiveAddTerrainVectorGradient)(void** handle, int n, double* points, int closed);
  int (*GradientCreate)(void** table, const char* text);
  int (*GradientRelease)(void* table);
  // The opacity is an unsigned char, 0 to 255, while the colour setters take it as a double: 0.5
  // given here would become 0.
  int (*PrimitiveSetGradient)(void* gradient, void* table, unsigned char opacity);
  int (*PrimitiveSetContureInfo)(void* gradient, double interval, double base, int contours);
  int (*PrimitiveSetPosition)(void* handle, double x, double height, double y);
  int (*PrimitiveSetPivot)(void* handle, double x, double height, double y);
  int (*PrimitiveSetPivotMode)(void* handle, int mode);
  // Takes distances to move by, unlike PrimitiveSetPosition, which takes the place itself.
  int (*PrimitiveMovePosition)(void* handle, double dx, double dheight, double dy);
  int (*PrimitiveSetOrientation)(void* handle, double pitch, double yaw, double roll);
  int (*PrimitiveScale)(void* handle, double sx, double sheight, double sy);
  // The matrix comes without a length, so nothing in the call can check its size.
  int (*PrimitiveRotateMat)(void* handle, double* matrix);
  int (*PrimitiveRotateAngle)(void* handle, double pitch, double yaw, double roll);
  int (*PrimitiveSetVisible)(void* handle, int visible);
  int (*PrimitiveSetDrawingMode)(void* handle, int mode);
  int (*PrimitiveSetFillMode)(void* handle, int mode);
  int (*PrimitiveSetOutlineColor)(void* handle, double red, double green, double blue, double opacity);
  int (*PrimitiveSetFillColor)(void* handle, double red, double green, double blue, double opacity);
  int (*PrimitiveSetLineBackColor)(void* handle, double red, double green, double blue, double opacity);
  int (*PrimitiveSetLineWidth)(void* handle, double width);
  int (*PrimitiveSetLinePattern)(void* handle, unsigned int pattern);
  int (*PrimitiveSetOrder)(void* handle, double order);
  int (*BuildingSetWallColor)(void* handle, int wall, double red, double green, double blue, double opacity);
  int (*BuildingSetWallTexture)(void* handle, int wall, void* texture);
  int (*PrimitiveSetTexture)(void* handle, LomixFaceMaterial* material);
  // The eight texts are group, system, datum and unit, first of the source and then of the
  // destination. They are char*, so string literals do not fit without a writable copy. The last
  // two arguments are addresses for answers.
  int (*PrimitiveSetGeoTexture)(void* handle, LomixFaceMaterial* material, int kind, char* sourceGroup,
                                char* sourceSystem, char* sourceDatum, char* sourceUnit, char* destinationGroup,
                                char* destinationSystem, char* destinationDatum, char* destinationUnit, int projection,
                                int* plugNumber, char** plugName);
  int (*PrimitiveSetGeoTextureScaleAndOffset)(void* handle, double scale, double offset);
  // Gives the borders in the order left, top, right, bottom, the same order in which
  // PrimitiveSetTextureGeoInfo takes them.
  int (*PrimitiveGetTextureGeoInfo)(void* handle, int* geo, double* left, double* top, double* right, double* bottom,
                                    char** name);
  // The model bridge.
  int (*D3DLoad)(void** type, const char* folder, const char* name, int kind, int flag);
  int (*D3DUnload)(void* type);
  int (*D3DAdd)(void** object, void* type);
  int (*D3DRemove)(void* object);
  int (*D3DGetObject)(void* object, void** type);
  int (*D3DPosition)(void* object, double x, double height, double y);
  int (*D3DRotateAngle)(void* object, double pitch, double yaw, double roll);
  // The arguments are named x, y, z here, not x, height, y as in D3DPosition.
  int (*D3DScale)(void* object, double x, double y, double z);
  int (*D3DSetVisible)(void* object, int visible);
  int (*D3DGetWorldBox)(void* object, _LomixVec* minimum, _LomixVec* maximum);
  int (*D3DGetExposureTime)(void* object, double* seconds);
  int (*D3DResetExposureTime)(void* object);
  // The callback gets the type but no data of the installer's, so a lambda with captures or a
  // member function cannot be used.
  int (*SetLoadingCompletedCallBack)(void (*callback)(void* type, int, int, int result, char* name));
  int (*SetTextureLoadingCallBack)(void (*callback)(char*, char*));
  int (*PrimitiveSetTextureFromLabel)(void* handle, LomixFaceMaterial* material, _LomixLabel* label,
                                      LomixLabelFrame* frame, int* width, int* height);
  // Polylines, polygons and imagery layers.
  int (*PrimitiveAttachLabel)(void* handle, void* label);
  int (*PrimitiveSetTextureGeoInfo)(void* handle, double left, double top, double right, double bottom);
  int (*PrimitiveSetTextureImageKeyColor)(void* handle, int flag, unsigned int colour);
  int (*PrimitiveGetGeoTexturePlug)(void* handle, void** shell, int* levels);
  // A float, so a null value given as a double is rounded: -9999 stays exact, 0.1 does not, and an
  // exact comparison could then miss.
  int (*PrimitiveSetTextureElevationNullValue)(void* handle, int flag, float value);
  // The point clouds' rendering method (the "CPTRenderingMethod" setting).
  int (*CPTSetATIBug)(int on);
};

// The engine's own functions.
const tLomixEntries& LomixEngineEntries();
// The table in use: the installed one, else the engine's.
const tLomixEntries& Lx();
// Installs a table (kept by pointer: the installer keeps it alive until it
// installs null, which restores the engine's).
void SetLomixEntries(const tLomixEntries* entries);
