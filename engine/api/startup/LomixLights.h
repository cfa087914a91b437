// The two light entries the engine's start-up and database load use: add a
// light, and move a placed object (a light moves the terrain's light with
// it). Lights are made by the graphics manager's model objects, which exist
// only with model support (g_bUseGMXFile: graphics library 1); without it no
// light is made.
//
// Threads: the browser's thread only.
#pragma once

// Without model support: 0, nothing made, *light untouched. Otherwise the
// graphics manager makes a light object of kind (-1: the terrain's light,
// made as kind 4 and marked), sets its colour and adds it to the world: its
// failure is returned (the light deleted, the device code cleared); no light
// object at all gives 40030. On a globe the terrain's light also lights the
// terrain engine.
int LomixD3DAddLight(void** light, int kind, double red, double green, double blue, int on);

// A null object: 20004. A model or light with model support: moved
// (Set3DObjectPos), whose failure is returned; then the terrain light
// follows the graphics manager's light parameters of the object. Other
// objects: 0 (their route belongs to the model family's entries).
int LomixD3DPosition(void* object, double x, double height, double y);
