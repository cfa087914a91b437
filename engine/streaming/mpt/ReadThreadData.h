// tReadThreadData: the record of one block read thread. Whoever hands the
// thread a block fills the block's address, mask and link; the unit reader
// fills the block record and reads the block's bytes into the data buffer.
#pragma once

#include "engine/streaming/mpt/BlockRecord.h"
#include "wximpl/base/Win32Types.h"

struct tReadThreadData {
  tReadThreadData();  // everything zero: no handles, no link, no buffer

  HANDLE hThread;         // the thread
  HANDLE hRequestEvent;   // auto-reset: set when the thread is given a block
  HANDLE hDoneEvent;      // auto-reset: set by the thread when it is free again
  int nX;                 // the block to read
  int nY;
  int nLevel;
  unsigned int nMask;     // sub-blocks wanted (bit s = sub-block s); 0xFFFF for all
  tSon Son;               // where the block's data lies
  BIGBOX Box;             // the block's record, filled by the unit reader
  int nPacked;            // 1: the buffer holds the sub-blocks without the side data
  unsigned char* pData;   // data buffer (not owned by the record)
  int nDataSize;          // bytes in pData, the terminating zero's byte not counted
  int nReadPos;           // offset in pData of the next byte to copy
  int nFailed;            // set by the network reader when this thread's last fetch failed
};
