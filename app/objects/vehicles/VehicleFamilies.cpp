/*
 * Fills two factory rows, one for vehicles at large and one for communication vehicles, whose
 * functions create, recognise and restart the same class.
 */
#include "app/objects/vehicles/VehicleFamilies.h"

#include "app/objects/store/ObjectFactory.h"
#include "app/objects/vehicles/Vehicle3.h"

void RegisterVehicleFamilies() {
  tFamilyRow dynamic;
  dynamic.create = [](int, int treeKind) -> CMoveable2* { return new CVehicle3(treeKind, 0); };
  // Every vehicle is a dynamic object; the writer keeps the communication
  // ones for their own section.
  dynamic.is = [](CMoveable2* object) { return dynamic_cast<CVehicle3*>(object) != nullptr; };
  // The cast is unchecked: the object must already have passed this row's type test.
  dynamic.restart = [](CMoveable2* object) { static_cast<CVehicle3*>(object)->Restart(0); };
  RegisterObjectFamily(kFamilyDynamic, dynamic);
  tFamilyRow comm;
  comm.create = [](int, int treeKind) -> CMoveable2* { return new CVehicle3(treeKind, 1); };
  comm.is = [](CMoveable2* object) {
    auto* vehicle = dynamic_cast<CVehicle3*>(object);
    // Objects of other classes give null here, so the pointer is tested before the flag.
    return vehicle != nullptr && vehicle->m_bCommObject;
  };
  comm.restart = [](CMoveable2* object) { static_cast<CVehicle3*>(object)->Restart(0); };
  RegisterObjectFamily(kFamilyComm, comm);
}
