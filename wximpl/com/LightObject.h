// Light objects: small reference-counted objects that answer interface
// queries by identifier, in the manner of component objects but without any
// system registry or loader. A factory (LightObjectFactory.h) creates them
// by class identifier.
#pragma once

#include <atomic>

#include "wximpl/base/Win32Types.h"

// The result of a failed interface query or creation.
constexpr HRESULT LIGHT_E_FAIL = static_cast<HRESULT>(0x80000000u);

class CLightObject {
 public:
  CLightObject() = default;
  virtual ~CLightObject();
  CLightObject(const CLightObject&) = delete;
  CLightObject& operator=(const CLightObject&) = delete;

  // Answers an interface the object implements: stores the interface
  // pointer in *object, adds a reference and returns 0. Any other
  // identifier, or a null object, returns LIGHT_E_FAIL and changes nothing.
  // The base implements no interface.
  virtual HRESULT QueryInterface(REFIID iid, void** object);

  // The reference count starts at 0 and is changed atomically. It records
  // how many references were handed out; it never deletes the object, which
  // belongs to whoever created it (for factory objects: the factory).
  LONG AddRef();
  LONG Release();
  LONG GetRefCount() const;

 protected:
  // For QueryInterface overrides: when iid equals own and object is not
  // null, stores self in *object, adds a reference and returns 0; otherwise
  // LIGHT_E_FAIL.
  HRESULT AnswerInterface(REFIID iid, REFIID own, void* self, void** object);

 private:
  std::atomic<LONG> m_refCount{0};
};
