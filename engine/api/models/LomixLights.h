// Lights of the engine interface: add and remove a light, and move a placed
// model or light (a light moves the terrain's light with it). Lights are the
// graphics manager's model objects, which exist only with model support
// (g_bUseGMXFile: graphics library 1); without it no light is made and
// removing one does nothing. The engine's start-up makes the two default
// lights through LomixD3DAddLight; the handle value 291 stands for both.
//
// Threads: the browser's thread only.
#pragma once

// The handle value that LomixD3DRemoveLight takes for both default lights.
inline void* const kLomixDefaultLights = reinterpret_cast<void*>(291);

// Without model support: 0, nothing made, *light untouched. Otherwise the
// graphics manager makes a light object of kind (-1: the terrain's light,
// made as kind 4 and marked), sets its colour and adds it to the world: its
// failure is returned (the light deleted, the device code cleared); no light
// object at all gives 40030. On a globe the terrain's light also lights the
// terrain engine and the sky.
int LomixD3DAddLight(void** light, int kind, double red, double green, double blue, int on);

// A null light: 20004; without model support: 0. kLomixDefaultLights
// removes g_DefaultLight1 then g_DefaultLight2 (each cleared; the first
// failure stops and is returned; a default light already null gives 20004
// at its turn). An object that is no light: 0. A light the terrain lights by
// switches the terrain's (and the sky's) light off on a globe; the graphics
// manager removes it; 0.
int LomixD3DRemoveLight(void* light);

// A null object: 20004. A model or light with model support: moved
// (Set3DObjectPos), whose failure is returned; then the terrain light
// follows the graphics manager's light parameters of the object. Any other
// object is a primitive placed by the mesh route: its SetPosition (a
// terrain-drawn one asks for a whole-terrain refresh); 0.
int LomixD3DPosition(void* object, double x, double height, double y);
