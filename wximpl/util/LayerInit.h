// Start and end of the platform layer inside the host process. At plug-in
// load the GUI toolkit is started with the application object that its
// factory makes (the engine installs one; without it a plain application
// object serves). Without a display the toolkit's base library alone is
// started: fonts still work, drawing surfaces and dialogs do not.
//
// Starts are counted; only the last WxImplUninitialize shuts down, and it
// does so once: it runs the application object's exit hook (headless: the
// installed exit hook), empties the
// font cache while the toolkit still lives, then uninitialises the toolkit.
// Threads: the browser's thread only.
#pragma once

// Starts the toolkit (GUI when a display answers, else its base library);
// 1 on success. Called first by the plug-in's load entry.
int WxImplInitialize();
// Ends what WxImplInitialize started; called at unload. Extra calls do nothing.
void WxImplUninitialize();
// Whether the GUI part of the toolkit is up (false when headless or stopped).
bool WxImplHasGui();
// What the last WxImplUninitialize runs when the toolkit is headless, where
// no application object and so no exit hook exists: the engine installs its
// release of what it holds (null: nothing). With a GUI the application
// object's exit hook does that instead.
void WxImplSetHeadlessExitHook(void (*hook)());
