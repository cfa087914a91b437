// The live objects the engine's interface hands out as handles, by kind.
// A caller's handle is a bare pointer: a handle of another kind (a picture
// label's type where a primitive is expected) or of an object that has gone
// would otherwise be cast and called through blindly. The engine's objects
// add themselves at construction and leave at destruction, and every
// interface entry asks here before it casts: a handle that is not a live
// object of the kind the entry expects is refused with the interface's code.
//
// Threads: any; the table is locked.
#pragma once

enum tLomixHandleKind : unsigned {
  kLomixHandleWorldObject = 1u,  // a CWorldObject (models, lights, primitives, labels)
  kLomixHandleLoadable = 2u,     // a CLomixLoadable (a type: model, picture, texture, package)
};

// Records the object at address as a live object of kind.
void LomixHandleAdd(const void* address, tLomixHandleKind kind);
// Forgets the kind of the object at address.
void LomixHandleRemove(const void* address, tLomixHandleKind kind);
// Whether address is a live object of kind (false for null).
bool LomixHandleIs(const void* address, tLomixHandleKind kind);
