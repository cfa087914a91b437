// The engine's start-up and shut-down: the engine type and graphics library
// chosen from the init record's mode, the memory cache sized from the
// machine's memory, the database render object, the world manager with its
// graphics manager, the download pool, the allocation-failure handler and
// the two default lights; and the small capability queries.
//
// Threads: the browser's thread only. LomixUnInit waits (bounded) for the
// thread that tells a streaming server this client leaves.
#pragma once

#include "engine/core/lomix/Lomix.h"
#include "engine/world/WorldManager.h"
#include "platform/net/IDQNet.h"

// The machine's type as the start-up reads it: one number, 0 on this
// platform.
class CMachineType {
 public:
  int m_nType = 0;
};

// The world manager made by the start-up (null before and after).
extern CWorldManager* g_pWorldManager;
class CLomixObjectsManager;
class CLomixTypesManager;
class CExtraDataManager;
// The world manager's objects manager, loadable types registry and
// extra-data manager (null without a world manager).
CLomixObjectsManager* LomixObjects();
CLomixTypesManager* LomixTypes();
CExtraDataManager* LomixExtraData();

// The network interface handed to the engine (null: none).
extern IDQNet* g_LomixNetInterface;

// Mode 0: engine type 2, library 1; 1: type 1, library 1; 2 and 5: type 2,
// library 4096 (OpenGL); any other mode 20029 with nothing made. Flag 0x80
// forces engine type 2. Makes the download pool once, then returns
// LomixInitGraphicEngine's result.
int LomixInitialize(_LomixInit* init);
// The start-up's steps (only LomixInitialize calls it; the window and the
// third argument are not read): resets the interface's state, installs
// LomixNewHandler (keeping the previous handler), sizes the memory cache,
// makes the database render object and the world manager (a graphics
// manager that fails to initialise is deleted and its failure returned; the
// rest stays for LomixUnInit), connects the primitive entries to the
// world's managers and adds the default lights. Progress stages 0, 0x20000
// and 0x30000 reach LomixInternalCB.
int LomixInitGraphicEngine(void* window, int graphicsLibrary, int, _LomixInit* init);
// Closes a database that is open (as LomixMPTUnload does), then destroys the
// world manager even when the close failed (whose failure is then
// returned), puts the previous allocation-failure handler back, deletes the
// database render object (-25 when there is none, as for a second call),
// waits for the leave thread and deletes the download pool.
int LomixUnInit();
// 20007 without a graphics manager; else keeps the record in the render size
// and has the graphics manager re-initialise from it (its answer).
int LomixReSetInitParameters(_LomixInit* init);
// Keeps the interface for the engine and its streaming; 0.
int LomixSetNetInterface(IDQNet* net);
int MPTSetNetInterface(IDQNet* net);

// Capability queries; each returns 0.
int LomixGetActiveGraphicLib(int* id);
int LomixGetAvailableGraphicLibraries(int* mask);
int LomixGetHWSupport(_LomixInit* init, int* bits, int* supported);
int CheckMMX();
// The graphics manager's height callback: the terrain height under the
// viewpoint (MPTGetHeight); its result. The last argument is not used.
int GetHeightCallBack(_MPTVIEWPOINT* viewpoint, double* height, int mode, double);

// The default memory cache for a machine of physicalBytes, in blocks:
// (bytes - 10 MiB) / 100 KiB / 3.5, truncated.
long long LomixDefaultCacheBlocks(long long physicalBytes);

// A database close the start-up runs at shut-down while a database is open;
// the database functions install theirs when they open one (null: none).
typedef int (*tLomixDatabaseClose)();
void SetLomixDatabaseClose(tLomixDatabaseClose close);

// For tests: the start-up's own words back to their start (the render size
// record, the network interface, the database close, the graphics
// factory). Call only while the engine is not started.
void ResetLomixStartup();

// For tests: the maker of the next start-ups' graphics managers (null: the
// engine's own). A maker whose manager fails to initialise makes
// LomixInitialize fail with the manager's code.
void SetLomixGraphicsFactory(CWorldManager::tGraphicsFactory factory);
