// The page's value objects: the view rectangle (nsBVRect), the hit
// information of a window point (nsBVHitInfo) and the camera position
// (nsBVPlanePosition). Each is a small scripting object of its own class,
// created through the browser, whose properties the page reads and writes:
// doubles read back as doubles, TypeCode as a 32-bit integer, ID as a new
// copy in a block of the browser's (an ID never set reads as the empty
// string). Writes convert with BVNPVariant. An unknown identifier gives a
// void result and false; invoke and invokeDefault give void and true.
// Identifiers are fetched per class at its first allocation.
// Threads: the browser's thread only.
#pragma once

#include <cstdint>

#include "platform/npapi/npapi.h"

class nsBVRect : public NPObject {
 public:
  double X = 0, Y = 0, Width = 0, Height = 0;

  void SetX(double v) { X = v; }
  void SetY(double v) { Y = v; }
  void SetWidth(double v) { Width = v; }
  void SetHeight(double v) { Height = v; }
  int GetX(double* out) const { return Get(X, out); }
  int GetY(double* out) const { return Get(Y, out); }
  int GetWidth(double* out) const { return Get(Width, out); }
  int GetHeight(double* out) const { return Get(Height, out); }

 private:
  static int Get(double value, double* out) {
    if (out) *out = value;
    return 0;
  }
};

class nsBVHitInfo : public NPObject {
 public:
  nsBVHitInfo() = default;
  ~nsBVHitInfo();
  nsBVHitInfo(const nsBVHitInfo&) = delete;
  nsBVHitInfo& operator=(const nsBVHitInfo&) = delete;

  int32_t TypeCode = 0;
  double WorldX = 0, WorldH = 0, WorldY = 0;
  // A block of the browser's; null until set.
  char* ID = nullptr;

  void SetTypeCode(int32_t v) { TypeCode = v; }
  void SetWorldX(double v) { WorldX = v; }
  void SetWorldH(double v) { WorldH = v; }
  void SetWorldY(double v) { WorldY = v; }
  // The previous text goes back to the browser; a copy of the new one is
  // kept (null keeps none).
  void SetID(const char* text);
  int GetTypeCode(int32_t* out) const;
  int GetWorldX(double* out) const;
  int GetWorldH(double* out) const;
  int GetWorldY(double* out) const;
  // A new copy in a block of the browser's (the caller owns it); null when
  // no ID is set.
  int GetID(char** out) const;
};

class nsBVPlanePosition : public NPObject {
 public:
  double X = 0, Y = 0, Height = 0, Yaw = 0, Pitch = 0, Roll = 0, CameraDeltaYaw = 0, CameraDeltaPitch = 0;

  void SetX(double v) { X = v; }
  void SetY(double v) { Y = v; }
  void SetHeight(double v) { Height = v; }
  void SetYaw(double v) { Yaw = v; }
  void SetPitch(double v) { Pitch = v; }
  void SetRoll(double v) { Roll = v; }
  void SetCameraDeltaYaw(double v) { CameraDeltaYaw = v; }
  void SetCameraDeltaPitch(double v) { CameraDeltaPitch = v; }
  int GetX(double* out) const { return Get(X, out); }
  int GetY(double* out) const { return Get(Y, out); }
  int GetHeight(double* out) const { return Get(Height, out); }
  int GetYaw(double* out) const { return Get(Yaw, out); }
  int GetPitch(double* out) const { return Get(Pitch, out); }
  int GetRoll(double* out) const { return Get(Roll, out); }
  int GetCameraDeltaYaw(double* out) const { return Get(CameraDeltaYaw, out); }
  int GetCameraDeltaPitch(double* out) const { return Get(CameraDeltaPitch, out); }

 private:
  static int Get(double value, double* out) {
    if (out) *out = value;
    return 0;
  }
};

extern NPClass BVRectFunctionPtrs;
extern NPClass BVHitInfoFunctionPtrs;
extern NPClass BVPlanePositionFunctionPtrs;

NPClass* getBVRectClass();
NPClass* getBVHitInfoClass();
NPClass* getBVPlanePositionClass();

// A new object of the class through the browser's createobject (null when
// the browser gives none); 0.
int NS_NewBVRect(nsBVRect** out, NPP npp);
int NS_NewBVHitInfo(nsBVHitInfo** out, NPP npp);
int NS_NewBVPlanePosition(nsBVPlanePosition** out, NPP npp);

// Forgets the identifiers each class fetched, so that a browser given later
// is asked again (the identifiers belong to the browser that made them).
void ResetValueObjectIdentifiers();
