/*
 * Counts references atomically and answers interface queries, where a successful answer counts one
 * reference.
 */
#include "wximpl/com/LightObject.h"

#include "wximpl/com/Guid.h"

CLightObject::~CLightObject() = default;

HRESULT CLightObject::QueryInterface(REFIID, void**) { return LIGHT_E_FAIL; }

// fetch_add returns the count before the change, hence the + 1: the first call returns 1.
LONG CLightObject::AddRef() { return m_refCount.fetch_add(1) + 1; }

LONG CLightObject::Release() { return m_refCount.fetch_sub(1) - 1; }

LONG CLightObject::GetRefCount() const { return m_refCount.load(); }

HRESULT CLightObject::AnswerInterface(REFIID iid, REFIID own, void* self, void** object) {
  if (object == nullptr || !IsEqualIID(iid, own)) return LIGHT_E_FAIL;
  *object = self;
  AddRef();
  return 0;
}
