// The opaque iteration position of the list and map templates: a list hands
// out pointers to its nodes, a map pointers to its entries, and a map's start
// position is the special value BEFORE_START_POSITION.
#pragma once

#include <cstdint>

struct OvPositionTag;
typedef OvPositionTag* POSITION;

#define BEFORE_START_POSITION (reinterpret_cast<POSITION>(static_cast<intptr_t>(-1)))
