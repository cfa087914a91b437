// Lets the object tree (which lies below this folder) make and free group
// data and read its project section through this folder's code. The
// application calls it once before it creates the tree; tests call it too.
// Threads: the browser's thread only.
#pragma once

void InstallGroups();
