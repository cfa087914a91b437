/*
 * Gives callers fixed result codes in place of working video, point-cloud and progress calls. The
 * handful of video setters that do something turn the opaque handle into an object through
 * CVideoObject::FromHandle and pass the values on before returning the same error as their
 * neighbours. No state is kept here, so the entries can be called in any order.
 */
#include "engine/api/stubs/LomixStubs.h"

#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/models/video/VideoObject.h"

// The seven outputs keep whatever the caller had in them, so only the return code tells that no
// position was delivered.
int LomixVideoGetCurrentPosition(void*, double*, double*, double*, double*, double*, double*, double*) {
  return LOMIX_GENERIC_ERROR;
}
int LomixVideoGetOriginalPosition(void*, double*, double*, double*, double*, double*, double*, double*) {
  return LOMIX_GENERIC_ERROR;
}
// A video object draws its camera line and projector here, so those settings
// reach it (without them a project's video shows nothing of its camera); no
// video is decoded, so every video entry still answers the generic error.
int LomixVideoShowCameraLine(void* video, int show) {
  // FromHandle yields null for a handle it does not accept, and the call is then skipped. The
  // result is the error either way, so a caller cannot learn from it whether the setting arrived.
  if (CVideoObject* v = CVideoObject::FromHandle(video)) v->ShowCameraLine(show);
  return LOMIX_GENERIC_ERROR;
}
int LomixVideoShowCameraProjector(void* video, int show) {
  if (CVideoObject* v = CVideoObject::FromHandle(video)) v->ShowProjector(show);
  return LOMIX_GENERIC_ERROR;
}
int LomixVideoCanSeek(void*, int*) { return LOMIX_GENERIC_ERROR; }
int LomixVideoGetVideoPosition(void*, double*) { return LOMIX_GENERIC_ERROR; }
int LomixVideoGetLength(void*, double*) { return LOMIX_GENERIC_ERROR; }
int LomixVideoSetVideoPosition(void*, double) { return LOMIX_GENERIC_ERROR; }
int LomixVideoSetRate(void*, double) { return LOMIX_GENERIC_ERROR; }
int LomixVideoPlay(void*, int) { return LOMIX_GENERIC_ERROR; }
// The callback is dropped, so a caller must not wait for a status to arrive through it.
int LomixVideoSetStatusCallback(void*, tLomixVideoStatusCallback) { return LOMIX_GENERIC_ERROR; }
int LomixVideoSetFOV(void* video, double fov) {
  if (CVideoObject* v = CVideoObject::FromHandle(video)) v->SetFov(fov);
  return LOMIX_GENERIC_ERROR;
}
// The four components go on in the same order and unscaled; no range is checked at this level.
int LomixVideoSetCameraLineColor(void* video, double red, double green, double blue, double opacity) {
  if (CVideoObject* v = CVideoObject::FromHandle(video)) v->SetCameraLineColor(red, green, blue, opacity);
  return LOMIX_GENERIC_ERROR;
}
int LomixVideoSetCameraLineLength(void* video, double length) {
  if (CVideoObject* v = CVideoObject::FromHandle(video)) v->SetCameraLineLength(length);
  return LOMIX_GENERIC_ERROR;
}
int LomixVideoSetCameraProjectorColor(void* video, double red, double green, double blue, double opacity) {
  if (CVideoObject* v = CVideoObject::FromHandle(video)) v->SetProjectorColor(red, green, blue, opacity);
  return LOMIX_GENERIC_ERROR;
}
int LomixVideoSetCameraProjectorLength(void* video, double length) {
  if (CVideoObject* v = CVideoObject::FromHandle(video)) v->SetProjectorLength(length);
  return LOMIX_GENERIC_ERROR;
}
int LomixVideoOpacity(void*, double) { return LOMIX_GENERIC_ERROR; }
int LomixVideoSetAudioVolume(void*, double) { return LOMIX_GENERIC_ERROR; }
int LomixVideoEnableSound(void*, int) { return LOMIX_GENERIC_ERROR; }
int LomixVideoUseTelemetry(void*, int) { return LOMIX_GENERIC_ERROR; }
int LomixVideoSetTelemetryFile(void*, char*) { return LOMIX_GENERIC_ERROR; }
int LomixVideoSetExternalImage(void*, VARIANT, VARIANT, int) { return LOMIX_NOT_INPLEMENTED; }

int LomixCPTGetDataFormat(void*, _CPT_DATA_FORMAT*) { return LOMIX_NOT_INPLEMENTED; }
int LomixCPTGetHistogram(void*, int*) { return LOMIX_NOT_INPLEMENTED; }
// None of the four strings is allocated, so the caller has nothing to release after this call.
int LomixCPTGetOriginalLocation(void*, int*, double*, double*, double*, char**, char**, char**, char**) {
  return LOMIX_NOT_INPLEMENTED;
}
int LomixCPTSetAddObjectLimit(void*, int, double, double, double, double, double, double, double, double, double,
                              int) {
  return LOMIX_NOT_INPLEMENTED;
}
int LomixCPTSetATIBug(int) { return LOMIX_NOT_INPLEMENTED; }
int LomixCPTSetHighQuality(void*, double) { return LOMIX_NOT_INPLEMENTED; }
int LomixCPTSetMaxPointSize(void*, double) { return LOMIX_NOT_INPLEMENTED; }
// Neither array is read or kept, so the caller may free both as soon as this returns.
int LomixCPTSetModelPalette(void*, _CPT_PALETTE_MODE, unsigned long*, unsigned char*, double, double, int) {
  return LOMIX_NOT_INPLEMENTED;
}
int LomixCPTSetParam3(void*, double) { return LOMIX_NOT_INPLEMENTED; }
int LomixCPTSetPointSize(void*, double) { return LOMIX_NOT_INPLEMENTED; }
int LomixCPTSetQualityDiffHighMedium(void*, double) { return LOMIX_NOT_INPLEMENTED; }

int LomixCBThread(void*) { return 0; }
int LomixD3D_CB(int, void*) { return 0; }
// LomixMPTOpen passes this function to MPTOpen cast to void*, so the compiler cannot catch a
// changed signature here.
int MptDll_CB(int, void*) { return 0; }
int LomixSetProgressCB(tLomixProgressCallback) { return 0; }
// Here 0 does not mean that a string was delivered: text and length stay as the caller set them.
int LomixGetProgressString(int, char**, unsigned long*, unsigned long) { return 0; }
