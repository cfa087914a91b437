/*
 * Gives a new read thread's record a defined empty state before its handles, buffer and first
 * block are set.
 */
#include "engine/streaming/mpt/ReadThreadData.h"

tReadThreadData::tReadThreadData()
    : hThread(nullptr),
      hRequestEvent(nullptr),
      hDoneEvent(nullptr),
      nX(0),
      nY(0),
      nLevel(0),
      nMask(0),
      Son{},
      Box{},
      nPacked(0),
      pData(nullptr),
      nDataSize(0),
      nReadPos(0),
      nFailed(0) {}
