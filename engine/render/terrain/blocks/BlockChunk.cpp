// CBlockChunk: storage of a run of attached objects.
#include "engine/render/terrain/blocks/BlockChunk.h"

CBlockChunk::CBlockChunk(uint16_t kind, uint16_t count)
    : m_nKind(kind), m_nCount(count), m_pObjects(new void*[count]()), m_pKeys(new uint32_t[count]()), m_pNext(nullptr) {}

CBlockChunk::~CBlockChunk() {
  delete[] m_pObjects;
  delete[] m_pKeys;
}
