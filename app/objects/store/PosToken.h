// POS_TOKEN: the cursor of the walks over every object with an identity
// (GetNextObject): the phase (0 the store's list 1, 1 its list 0, 2 its
// list 3, 3 the saved locations, anything else finished) and the position
// in the phase's list (null: its start).
#pragma once

struct POS_TOKEN {
  int phase = 0;
  void* position = nullptr;
};
