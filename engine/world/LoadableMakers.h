// The one place where the world's types registry learns how to make each
// kind of loadable. The world manager calls it when it creates the registry;
// every library that makes a kind adds its makers here.
// Threads: the browser's thread only.
#pragma once

class CLomixTypesManager;

void InstallLoadableMakers(CLomixTypesManager& registry);

// Pseudo-colour tables (kind 10, whose maker InstallLoadableMakers installs)
// are shared through the registry: the
// gradients make and release theirs there from now on (until the registry's
// owner resets CTerrainGrad's table registry).
void InstallPseudoColourTables(CLomixTypesManager& registry);
