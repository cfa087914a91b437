/*
 * Fails every open without looking at the name, after closing the reader.
 */
#include "engine/media/image/AnimIcon.h"

int CAnimIcon::Open(char*) {
  Close();
  return 0;
}
