// The preparation of model streams (the level-of-detail path of models):
// the files a model needs listed into the database layer's two stream
// lists, a package unpacked, and the graphics manager's level-of-detail
// model files and buffer.
//
// Threads: the browser's thread only.
#pragma once

// Clears both stream lists and their counts, then by kind: 1 the graphics
// manager lists a DirectX model's files (20007 without a graphics manager);
// 2 an OpenFlight model's files are listed (path); after either the stream
// is prepared for target; 3 the stream is prepared from path; 0x80000000
// every file of the package path is unpacked into the folder target. Any
// other kind, and any failure of these steps, gives 20039 with both lists
// empty; else 0.
int LomixPrepareStream(int kind, char* path, char* target, void* context);
// Kind 1: the graphics manager builds a level-of-detail model file; kind 4:
// *out := null and it copies the file names[0] into the folder a; kind
// 0x80000000: *out := null and it unpacks names[0] into a. -1 for any other
// kind, without a graphics manager or without names; else the graphics
// manager's result.
int LomixPrepareStreamLOD(int kind, char** names, char* a, char* b, double* distances, int* count, int, int, int,
                          int, char** out);
// -1 without a graphics manager, else its ReleaseLODBuffer.
int LomixLODReleaseBuffer();
