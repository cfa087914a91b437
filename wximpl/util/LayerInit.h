// Start and end of the platform layer inside the host process: the
// toolkit's base library is initialised when the plug-in is loaded and
// released when it is unloaded. Kept apart so that the rest of the layer
// does not depend on the toolkit.
#pragma once

// Initialises the toolkit's base library (no application object, no
// arguments); true on success. Called first by the plug-in's load entry.
int WxImplInitialize();
// Releases it; called at unload.
void WxImplUninitialize();
