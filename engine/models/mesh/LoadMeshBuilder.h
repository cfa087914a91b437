// The road from a model name to a ready model reader: shares a model already
// loaded, creates the reader of the right format through the types registry,
// finds the file locally or in the URL disk cache (or lets the reader show
// its placeholder while the file downloads), unpacks a model package into a
// temporary folder, reads the model and removes the folder again.
//
// Threads: the browser's thread only.
#pragma once

class CLomixTypesManager;
class CMeshParser;

// The model reader with one reference for the caller, or null with the
// reason in the engine's error text (the code in its error code).
CMeshParser* LoadMeshBuilder(CLomixTypesManager* registry, const char* folder, const char* name);
