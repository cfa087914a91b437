// Registers the vehicles in the object factory's table: the dynamic
// objects (stream code 6000, DYNAMIC_OBJECTS) and the communication
// objects (COMM_OBJECTS).
// Threads: the browser's thread only.
#pragma once

void RegisterVehicleFamilies();
