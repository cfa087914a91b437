// The model family's test of a model file name.
#include <strings.h>

#include <cstring>

#include "engine/api/models/LomixModels.h"

int IsXFile(const char* name) {
  if (name == nullptr) return 0;
  // A last '.' that opens the name (".x") names no extension.
  const char* dot = std::strrchr(name, '.');
  if (dot == name) return 0;
  const char* extension = dot != nullptr ? dot + 1 : name;
  if (extension[0] == 'x' || extension[0] == 'X') return 1;
  return strcasecmp(extension, "dae") == 0 ? 1 : 0;
}
