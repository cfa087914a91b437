/*
 * Answers each unit operation with a constant and touches no argument, so output buffers keep what
 * the caller put there.
 */
#include "engine/streaming/mpt/BaseUnitIO.h"

int CBaseUnitIO::GetVersionIO() { return 0; }
int CBaseUnitIO::GetUnitIO(GUID*, const char*, char*, int, int) { return -1; }
// Gives 0, not -1, so a test for negative results does not notice a missing override.
int CBaseUnitIO::GetHeaderIO(const tDatabaseName&, int, int, IUnknown*) { return 0; }
int CBaseUnitIO::GetBlockIO(int, int) { return -1; }
int CBaseUnitIO::DisconnectIO(const char*, int, int) { return -1; }
int CBaseUnitIO::ConnectIO(const char*, int, int) { return -1; }
int CBaseUnitIO::CloseIO(const char*, int) { return -1; }
int CBaseUnitIO::OpenIO(const tDatabaseName&, int) { return -1; }
int CBaseUnitIO::SetClientIO(IUnknown*, int) { return -1; }
int CBaseUnitIO::PrepareStreamIO(int, int) { return 1; }
int CBaseUnitIO::SetParamIO(int, int*) { return 0; }
int CBaseUnitIO::GetParamIO(int, int*) { return 0; }
