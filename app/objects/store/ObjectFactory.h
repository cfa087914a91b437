// The object factory's tables: the object families of this subsystem that
// the project sections and object streams make (static models, point
// clouds, vehicles, communication objects, threat domes, lines of sight,
// videos on terrain, text and picture labels). Each family registers its
// row as it lands: how to make a new, unregistered object, and how the
// project writer tells its objects apart. A family without a row makes
// nothing, which the readers treat as a record the family refused. Shapes
// register in the shape seam (app/objects/seams/ShapeServices.h).
//
// The message records (stream code 5000) go to the message center through
// its seam (app/objects/seams/MessageServices.h).
//
// Process-wide values (reset with ResetObjectFactory):
//   g_bGeoTexture  1: kind 11 of the flat shapes makes an imagery layer
//   g_bCPT         0: STATIC_3D_OBJECTS records never make point clouds
// Threads: the browser's thread only.
#pragma once

#include "wximpl/string/String.h"

class CMoveable2;

// The leading number of an object stream.
enum ObjectStreamCode : int {
  kStreamFlatShape = 1000,
  kStreamSolidShape = 2000,
  kStreamLabel = 3000,
  kStreamStaticModel = 4000,
  kStreamMessage = 5000,
  kStreamDynamicObject = 6000,
  kStreamThreatDome = 7000,
  kStreamLineOfSight = 8000,
  kStreamVideo = 9000,
  kStreamPointCloud = 10000,
};

enum tObjectFamily : int {
  kFamilyStaticModel = 0,  // C3DStatic2(1)
  kFamilyPointCloud,       // CCPT(1)
  kFamilyDynamic,          // CVehicle3(1, 0)
  kFamilyComm,             // CVehicle3(1, 1)
  kFamilyThreatDome,       // CThreatDome
  kFamilyLineOfSight,      // CLineOfSight
  kFamilyVideo,            // CVideoOnTerrain(1)
  kFamilyTextLabel,        // CTextLabel2, label kind 0
  kFamilyPictureLabel,     // CPictureLabel, label kinds 1 and 2
  kFamilyCount
};

struct tFamilyRow {
  // A new, unregistered object; kind is the label kind for labels (0
  // elsewhere), treeKind 1 from project records.
  CMoveable2* (*create)(int kind, int treeKind) = nullptr;
  // Whether an object belongs to the family (the writer's sections).
  bool (*is)(CMoveable2* object) = nullptr;
  // Vehicles: back to the start of their movement.
  void (*restart)(CMoveable2* object) = nullptr;
  // Videos on terrain: the local video file (empty when none).
  CString (*localFile)(CMoveable2* object) = nullptr;
};

// Registers (or, with an empty row, removes) a family's row.
void RegisterObjectFamily(tObjectFamily family, const tFamilyRow& row);
const tFamilyRow& ObjectFamily(tObjectFamily family);
// A new object of the family; null without a row.
CMoveable2* CreateFamilyObject(tObjectFamily family, int kind, int treeKind);
// The family whose "is" accepts the object; kFamilyCount for none.
tObjectFamily FamilyOf(CMoveable2* object);

// The section and the record key (the line's number) of the record the
// store is reading, so that an object whose record cannot be read can name
// it; an empty section outside the object sections.
struct tLoadingRecord {
  CString section;
  int number = -1;
};
const tLoadingRecord& LoadingRecord();
// Sets (null section: clears) the record being read.
void SetLoadingRecord(const char* section, int number);

extern int g_bGeoTexture;
extern int g_bCPT;
// g_bGeoTexture 1, g_bCPT 0, no family rows.
void ResetObjectFactory();
