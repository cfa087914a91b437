// The accessors of the application object's singletons: each returns the
// member of the live application object, or null when there is none or the
// singletons are not created.
// Threads: the browser's thread only.
#pragma once

class COrvandelXApp;
class CMain;
class CRegistry;
class CLomixGeneral;
class CUrlCache;
class CControlData;
class CRender;
class CHud;
class CPlane;
class CRoute;
class CArmy2;
class CMessageCenter;
class CLayerManager;
class CWnd;

COrvandelXApp* OvGetApp();
CWnd* OvGetMainWnd();
CMain* OVGetMain();
CRegistry* OVGetRegistry();
CLomixGeneral* OVGetLomixGeneral();
CUrlCache* OVGetUrlCache();
CRender* OVGetRender();
CHud* OVGetHud();
CPlane* OVGetPlane();
CRoute* OVGetRoute();
CArmy2* OVGetArmy();
CMessageCenter* OVGetMessageCenter();
CLayerManager* OVGetLayerManager();
// OVGetLocations() is declared with CLocations (app/locations/Locations.h),
// OVGetAPI() with COvAPI (app/core/api/OvAPI.h).

// The control the controller registered under a number (0 the render
// window, 1 the object tree); null when there is none.
CControlData* __GetControlData(int id);

// The control as the kind asked for; null for a control of another kind.
template <typename T> T OvGetSafeControl(int id) { return dynamic_cast<T>(__GetControlData(id)); }
