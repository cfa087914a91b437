// The engine calls of the static models and point clouds that the bridges'
// entry table does not carry: the best level-of-detail size, the animation
// rate, the video positions a model may follow and the point-cloud calls.
// The table starts as the engine's own functions (the video and point-cloud
// ones do nothing on this platform); tests install their own to record the
// calls, and install null to go back to the engine's.
// Threads: the browser's thread only.
#pragma once

#include "engine/api/stubs/LomixStubs.h"

struct tModelEngineCalls {
  int (*SetBestFitSize)(void* object, double size);
  int (*SetAnimationRate)(void* object, double rate);
  int (*VideoGetOriginalPosition)(void* video, double* x, double* height, double* y, double* yaw, double* pitch,
                                  double* roll, double* fov);
  int (*VideoGetCurrentPosition)(void* video, double* x, double* height, double* y, double* yaw, double* pitch,
                                 double* roll, double* fov);
  int (*CPTGetDataFormat)(void* cloud, _CPT_DATA_FORMAT* format);
  int (*CPTGetHistogram)(void* cloud, int* bins);
  int (*CPTGetOriginalLocation)(void* cloud, int* valid, double* x, double* height, double* y, char** system,
                                char** datum, char** projection, char** units);
  int (*CPTSetAddObjectLimit)(void* cloud, int on, double x1, double y1, double z1, double x2, double y2, double z2,
                              double x3, double y3, double z3, int kind);
  int (*CPTSetHighQuality)(void* cloud, double quality);
  int (*CPTSetMaxPointSize)(void* cloud, double size);
  int (*CPTSetModelPalette)(void* cloud, _CPT_PALETTE_MODE mode, unsigned long* palette, unsigned char* intensity,
                            double minimum, double maximum, int automatic);
  int (*CPTSetParam3)(void* cloud, double value);
  int (*CPTSetPointSize)(void* cloud, double size);
  int (*CPTSetQualityDiffHighMedium)(void* cloud, double difference);
};

// The engine's own functions.
const tModelEngineCalls& ModelEngineOwnCalls();
// The table in use.
const tModelEngineCalls& ModelEngine();
// Installs a table (kept by pointer until null is installed).
void SetModelEngineCalls(const tModelEngineCalls* calls);
