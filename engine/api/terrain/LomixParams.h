// The engine interface's terrain parameters: the caller's access by id to
// the parameter block g_MPTps, which mirrors the terrain engine's own. A
// change is written into the block, the whole block is pushed to the terrain
// engine and read back, so the block holds what the engine accepted. A few
// ids may be set before a database is loaded; they are kept in the
// interface's globals and applied at load time.
//
// Values are doubles from callers and project files: wherever a rule takes
// one as a whole number it is converted with saturation, never unchecked.
// For the y-division, memory cache, imagine depth and block count a NaN or a
// value beyond the range of the number it becomes gives 20013 and changes
// nothing; a NaN colour counts as 0.
//
// Threads: the browser's thread only.
#pragma once

#include "engine/core/lomix/Lomix.h"

// The id of a terrain parameter: its index in g_MPTps.
typedef int LomixParamId;

// Sets parameter id: 0, 20011 (no database loaded where one is needed),
// 20013 (unknown id or value out of range), 20030 (the block count after a
// load) or the terrain engine's refusal of the push.
int LomixSetParam(LomixParamId id, double value);
// The value of parameter id, read back from the terrain engine first: 0,
// 20004 (null output), 20011 (no database loaded; id 25 answers anyway) or
// 20013 (an id without a value).
int LomixGetParam(LomixParamId id, double* value);
// Pushes g_MPTps to the terrain engine and, when it accepted it, reads it
// back: the first failure, else 0.
int LomixMPTSetParam();
// Copies the block to out; 0 (20004 for a null output).
int LomixMPTGetParam(_MPTPARAMSTRUCT* out);
// Entry 15 as an int: 0, or 20004 for a null output.
int LomixMPTGetCorrectClip(int* value);

// The memory-cache limit in bytes: a quarter of the machine's physical
// memory beyond 10 MiB, in 64 bits.
long long LomixMemoryCacheLimit();
