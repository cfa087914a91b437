// The engine interface's frame and view functions: LomixRender renders one
// frame for a viewpoint and LomixViewRender presents it; around them the
// streaming position, world-to-screen projection, render surfaces that
// follow the window, the depth buffer, exposure thresholds, the range along
// the view and the view-volume test of a box.
//
// LomixRender is the only place where the engine's per-frame work happens:
// model downloads, a resize, the camera move, the draped-data refresh and
// the scene render, in that order. A failing step ends the frame there; the
// steps before it have taken effect.
//
// Threads: the browser's thread only; the streaming threads run on their own
// and are not waited for.
#pragma once

#include "engine/core/lomix/Lomix.h"

// Renders one frame from viewpoint (matrix, when not null, gives the
// camera's orientation). With the polygonal engine the camera is kept at
// least 0.2 m above the terrain as drawn (unless underground mode is on);
// the caller's viewpoint is changed only on a globe with parameter 22 set,
// where it receives the corrected camera. 0 or the first failure.
int LomixRender(_MPTVIEWPOINT* viewpoint, _MPTMATRIX* matrix, double minNearClip);
// Presents the frame (the buffer swap); 0.
int LomixViewRender();
// Moves the streaming position without rendering (the matrix is not read):
// the terrain engine's answer with a database loaded, else 0.
int LomixSetCameraPosition(_MPTVIEWPOINT* viewpoint, _MPTMATRIX* matrix);
int LomixSetFrameRate(double rate);
int LomixSetFrustumAsymmetry(float x, float y);
// Both the graphics manager and the terrain engine look at the target; 0.
int LomixSetCameraLookAt(float ex, float ey, float ez, float tx, float ty, float tz);
// Projects in (on a globe with the polygonal engine: longitude, height,
// latitude, converted in place to metres first) to the screen: out x and y
// the pixel, out z positive in front of the camera. 0.
int LomixWorld2Screen(_Vec4D* in, _Vec4D* out);

// Render surfaces that follow the window.
int LomixResizeMptSurfaces(double stretchX, double stretchY);
int LomixStartUpdateSurfaces();
int LomixEndUpdateSurfaces(_LomixInit* init);
int LomixReleaseVideoMemory();
int LomixSetViewPort(_LomixInit* init);
int LomixChangeYOffset(int offset);

// The depth buffer.
int LomixLockZbuffer();
int LomixUnLockZbuffer();
int LomixGetZbufferValue(int x, int y, int* value);
int LomixGetZbuffer(_LomixInit* init, double* values);

// count thresholds that must not increase: 0, or 20032 (count <= 0 or a
// threshold below the one after it).
int LomixSetExposureTimeParams(int count, int* thresholds, int flag);

// Views and the graphics manager's state.
int LomixAddView(void* window, int* id);
int LomixSetCurrentView(int id);
int LomixIsWorkingWithHW(int* hardware, int* other);
int LomixIsRenderVisible(int* visible);
// Not provided on this platform: 20012, nothing touched.
int LomixGetRenderDC(void** dc);
int LomixReleaseRenderDC(void* dc);
int LomixGetRenderBuffer(int, int, void* buffer, int, int);
int LomixSetVSyncInterval(int interval);
// Switches the graphics manager keeps for the application: 0. Without a
// manager the image ratio answers 40046, lighting and single side change
// nothing and answer 0, the depth test answers 20007.
int LomixSetRenderedImageRatio(double ratio);
int LomixEnableLighting(int on);
int LomixRenderSingleSide(int on);
// The graphics manager's shadow capability; 0 without a manager.
int LomixCanRednerShadow();
// Sets the render device's depth-test switch and applies it on the device.
int LomixSetZBufferTest(int on);

// Whether any part of the box (eight corners of x, y, z; on a globe with the
// polygonal engine longitude, height, latitude, converted in place) is in
// view: the graphics manager's answer.
int LomixCheckBoxVisible(double box[24]);
// The distance along the view from viewpoint, up to maxRange: the terrain's
// range, or the object at the view's centre when it is nearer (then in
// *object, else null). The graphics manager's camera and the viewpoint's yaw
// are the same afterwards as before, whatever the outcome.
int LomixGetRange(_MPTVIEWPOINT* viewpoint, double maxRange, double* range, void** object);
