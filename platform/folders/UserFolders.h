// The user's standard folders, as the desktop's base-directory conventions
// place them, and the folder of the resources shipped beside the code. The
// platform layer puts the product folder inside each of these.
#pragma once

#include <string>

namespace orvfolders {

// $HOME when it is an absolute path, else the home folder of the current
// user in the password database; empty when neither is known.
std::string HomeFolder();

// $XDG_CACHE_HOME when it is an absolute path, else HomeFolder() + "/.cache".
// Created with its missing parents (mode 0700) when missing; empty when it
// cannot be found or created.
std::string CacheFolder();

// $XDG_CONFIG_HOME when it is an absolute path, else HomeFolder() +
// "/.config"; created as CacheFolder is.
std::string ConfigFolder();

// The user's temporary folder: $TMPDIR, else $XDG_RUNTIME_DIR, whichever is
// first an absolute path to an existing folder; empty when there is none (the
// caller then uses its own per-user folder).
std::string TempFolder();

// The resources folder: $ORVANDEL_RESOURCES when set, else the folder
// "resources" beside the shared library (or program) that holds codeAddress
// (this library when null), else the one beside the file of the anchor.
// Empty unless it is an existing folder.
std::string ResourcesFolder(const void* codeAddress = nullptr);

// Names code inside the file beside which the resources lie when the code
// that asks for them was linked into a library of its own (the plug-in file
// sets it as it is loaded; null forgets it).
void SetResourcesAnchor(const void* codeAddress);

// Creates path and every missing parent with the given mode; true when the
// folder exists at the end.
bool MakeFolders(const std::string& path, unsigned mode);

}  // namespace orvfolders
