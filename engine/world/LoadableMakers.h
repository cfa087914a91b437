// The one place where the world's types registry learns how to make each
// kind of loadable. The world manager calls it when it creates the registry;
// every library that makes a kind adds its makers here.
// Threads: the browser's thread only.
#pragma once

#include "engine/models/mesh/ParserServices.h"

class CLomixTypesManager;

// The model readers and building builders it makes are handed
// CurrentParserServices as their services.
void InstallLoadableMakers(CLomixTypesManager& registry);

// What the world gives a model parser now: the light, render device and kind
// of the graphics manager the world manager holds (the empty services while
// it holds none). The source every parser of the world is made with.
tParserServices CurrentParserServices();

// Pseudo-colour tables (kind 10, whose maker InstallLoadableMakers installs)
// are shared through the registry: the
// gradients make and release theirs there from now on (until the registry's
// owner resets CTerrainGrad's table registry).
void InstallPseudoColourTables(CLomixTypesManager& registry);
