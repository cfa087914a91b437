#include "engine/api/stubs/LomixStubs.h"

#include "engine/core/lomix/LomixResultCodes.h"

namespace {

// The engine's generic error: what every video entry answers.
constexpr int kVideoUnavailable = 20008;

}  // namespace

int LomixVideoGetCurrentPosition(void*, double*, double*, double*, double*, double*, double*, double*) {
  return kVideoUnavailable;
}
int LomixVideoGetOriginalPosition(void*, double*, double*, double*, double*, double*, double*, double*) {
  return kVideoUnavailable;
}
int LomixVideoShowCameraLine(void*, int) { return kVideoUnavailable; }
int LomixVideoShowCameraProjector(void*, int) { return kVideoUnavailable; }
int LomixVideoCanSeek(void*, int*) { return kVideoUnavailable; }
int LomixVideoGetVideoPosition(void*, double*) { return kVideoUnavailable; }
int LomixVideoGetLength(void*, double*) { return kVideoUnavailable; }
int LomixVideoSetVideoPosition(void*, double) { return kVideoUnavailable; }
int LomixVideoSetRate(void*, double) { return kVideoUnavailable; }
int LomixVideoPlay(void*, int) { return kVideoUnavailable; }
int LomixVideoSetStatusCallback(void*, tLomixVideoStatusCallback) { return kVideoUnavailable; }
int LomixVideoSetFOV(void*, double) { return kVideoUnavailable; }
int LomixVideoSetCameraLineColor(void*, double, double, double, double) { return kVideoUnavailable; }
int LomixVideoSetCameraLineLength(void*, double) { return kVideoUnavailable; }
int LomixVideoSetCameraProjectorColor(void*, double, double, double, double) { return kVideoUnavailable; }
int LomixVideoSetCameraProjectorLength(void*, double) { return kVideoUnavailable; }
int LomixVideoOpacity(void*, double) { return kVideoUnavailable; }
int LomixVideoSetAudioVolume(void*, double) { return kVideoUnavailable; }
int LomixVideoEnableSound(void*, int) { return kVideoUnavailable; }
int LomixVideoUseTelemetry(void*, int) { return kVideoUnavailable; }
int LomixVideoSetTelemetryFile(void*, char*) { return kVideoUnavailable; }
int LomixVideoSetExternalImage(void*, VARIANT, VARIANT, int) { return LOMIX_NOT_INPLEMENTED; }

int LomixCPTGetDataFormat(void*, _CPT_DATA_FORMAT*) { return LOMIX_NOT_INPLEMENTED; }
int LomixCPTGetHistogram(void*, int*) { return LOMIX_NOT_INPLEMENTED; }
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
int LomixCPTSetModelPalette(void*, _CPT_PALETTE_MODE, unsigned long*, unsigned char*, double, double, int) {
  return LOMIX_NOT_INPLEMENTED;
}
int LomixCPTSetParam3(void*, double) { return LOMIX_NOT_INPLEMENTED; }
int LomixCPTSetPointSize(void*, double) { return LOMIX_NOT_INPLEMENTED; }
int LomixCPTSetQualityDiffHighMedium(void*, double) { return LOMIX_NOT_INPLEMENTED; }

int LomixCBThread(void*) { return 0; }
int LomixD3D_CB(int, void*) { return 0; }
int MptDll_CB(int, void*) { return 0; }
int LomixSetProgressCB(tLomixProgressCallback) { return 0; }
int LomixGetProgressString(int, char**, unsigned long*, unsigned long) { return 0; }
