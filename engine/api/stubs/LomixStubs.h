// Entries of the engine's interface that have no working counterpart on
// this platform. They exist so that their callers (the video, model and
// point-cloud scene objects, the controller's start, the terrain bridge and
// the engine's own start-up and open) link and run unchanged. None of them
// writes any output.
//
//   - Video on the terrain: every entry returns 20008, the engine's generic
//     error, whatever its arguments (a null video object included): no
//     video is decoded, played, heard or steered by telemetry here. The
//     entries that shape what the video object draws (field of view,
//     camera line and projector: shown, colour, length) still hand their
//     values to a live video object (CVideoObject), so that it shows its
//     camera line and projector as set; any other handle is left alone.
//   - Point clouds and the video's external image: every entry returns
//     20012, not provided on this platform, so a caller that asks for a
//     result (a point cloud's default location, its data format) takes it
//     as absent.
//   - Progress and callback entries: every entry returns 0. A progress
//     function handed to LomixSetProgressCB is not kept and never called.
#pragma once

#include "wximpl/util/ComValue.h"

// A video's playing state, as a video's status function receives it.
enum _VideoStatus : int {};
// How a point cloud's points are coloured.
enum _CPT_PALETTE_MODE : int {};
// A point cloud's data format; the point cloud reads the first member.
struct _CPT_DATA_FORMAT {
  int format;
};

typedef int (*tLomixVideoStatusCallback)(void* object, _VideoStatus status);
typedef int (*tLomixProgressCallback)(char* text, unsigned long value, void* data);

// Video on the terrain.
int LomixVideoGetCurrentPosition(void* video, double* x, double* height, double* y, double* yaw, double* pitch,
                                 double* roll, double* fov);
int LomixVideoGetOriginalPosition(void* video, double* x, double* height, double* y, double* yaw, double* pitch,
                                  double* roll, double* fov);
int LomixVideoShowCameraLine(void* video, int show);
int LomixVideoShowCameraProjector(void* video, int show);
int LomixVideoCanSeek(void* video, int* canSeek);
int LomixVideoGetVideoPosition(void* video, double* position);
int LomixVideoGetLength(void* video, double* length);
int LomixVideoSetVideoPosition(void* video, double position);
int LomixVideoSetRate(void* video, double rate);
int LomixVideoPlay(void* video, int play);
int LomixVideoSetStatusCallback(void* video, tLomixVideoStatusCallback callback);
int LomixVideoSetFOV(void* video, double fov);
int LomixVideoSetCameraLineColor(void* video, double red, double green, double blue, double opacity);
int LomixVideoSetCameraLineLength(void* video, double length);
int LomixVideoSetCameraProjectorColor(void* video, double red, double green, double blue, double opacity);
int LomixVideoSetCameraProjectorLength(void* video, double length);
int LomixVideoOpacity(void* video, double opacity);
int LomixVideoSetAudioVolume(void* video, double volume);
int LomixVideoEnableSound(void* video, int enable);
int LomixVideoUseTelemetry(void* video, int use);
int LomixVideoSetTelemetryFile(void* video, char* path);
int LomixVideoSetExternalImage(void* video, VARIANT image, VARIANT extra, int kind);

// Point clouds.
int LomixCPTGetDataFormat(void* cloud, _CPT_DATA_FORMAT* format);
int LomixCPTGetHistogram(void* cloud, int* bins);
int LomixCPTGetOriginalLocation(void* cloud, int* valid, double* x, double* height, double* y, char** system,
                                char** datum, char** projection, char** units);
int LomixCPTSetAddObjectLimit(void* cloud, int on, double x1, double y1, double z1, double x2, double y2, double z2,
                              double x3, double y3, double z3, int kind);
int LomixCPTSetATIBug(int on);
int LomixCPTSetHighQuality(void* cloud, double quality);
int LomixCPTSetMaxPointSize(void* cloud, double size);
int LomixCPTSetModelPalette(void* cloud, _CPT_PALETTE_MODE mode, unsigned long* palette, unsigned char* intensity,
                            double minimum, double maximum, int automatic);
int LomixCPTSetParam3(void* cloud, double value);
int LomixCPTSetPointSize(void* cloud, double size);
int LomixCPTSetQualityDiffHighMedium(void* cloud, double difference);

// Progress and callbacks. (The engine's internal notification,
// LomixInternalCB, lives with the engine's globals: the world manager
// sends one.)
int LomixCBThread(void* data);
// The progress callback the graphics manager is given by the engine type's
// set-up.
int LomixD3D_CB(int stage, void* data);
// The progress callback of a database open.
int MptDll_CB(int stage, void* data);
int LomixSetProgressCB(tLomixProgressCallback callback);
int LomixGetProgressString(int kind, char** text, unsigned long* length, unsigned long flags);
