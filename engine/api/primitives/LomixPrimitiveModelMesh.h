// The programming interface's entries for meshes made from model files: a
// model loaded into a reader type, a mesh made from a type, and the release
// of a loaded type.
//
// Threads: the browser's thread only.
#pragma once

// Loads the model name from folder (a folder or a URL) through the installed
// types registry (LomixPrimitiveSetMeshTypes): 0 with the reader type in
// *type, which holds one reference for the caller; 40003 when the model
// cannot be read, *type then null (the engine's error text says why).
int LomixPrimitiveLoadMesh(void** type, const char* folder, const char* name);

// A mesh of a loaded type, filed in the meshes' visual object (type 5) of the
// installed objects manager: 0 with the mesh in *handle; 20005 for a null
// type; the mesh builder's own code when it fails; 20010 when nothing was
// made (no objects manager). *handle is null on every failure.
int LomixPrimitiveAddMesh(void** handle, void* type);

// Drops one reference of a loaded type (the last one frees it); 0.
int LomixPrimitiveDestroyMesh(void* type);
