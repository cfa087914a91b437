// IArmyMan: the interface of every entry of the object store, with the
// answers of the interface itself (an entry that is nothing more).
//
// CArmyMan: a light store entry that stands for one engine instance without
// being a placeable object (the feature layers make them). It keeps itself
// as the instance's user data, so picking maps the instance back to it, and
// removes the instance from the world when it goes.
// Threads: the browser's thread only.
#pragma once

#include "app/objects/identity/SerialNum.h"
#include "wximpl/com/IUnknown.h"
#include "wximpl/string/String.h"
#include "wximpl/util/ComValue.h"

class CMoveable2;

class IArmyMan : public IUnknown {
 public:
  // The identifier of no entry.
  static constexpr unsigned kNoObject = static_cast<unsigned>(-1);
  // The store-entry parameter: the engine object parameters of the
  // instance, a 32-bit integer.
  static constexpr long kParamObjectParams = 200;
  // The variant kind of a 32-bit integer.
  static constexpr VARTYPE kVariantInt = 3;

  virtual ~IArmyMan() = default;
  virtual int GetCommand(int, int, void*) { return 0; }
  virtual int SetCommand(int, int, void*) { return 0; }
  virtual void Show(int) {}
  virtual unsigned GetObjectID() { return kNoObject; }
  virtual unsigned SetObjectID(unsigned) { return kNoObject; }
  virtual int GetNotifyChanges() { return 0; }
  virtual CSerialNum* GetSerialNumPtr() { return nullptr; }
  // The placeable object of the entry, or null.
  virtual CMoveable2* GetMoveable() { return nullptr; }
  // The store's category list the entry starts in (LIST_CATEGORY).
  virtual int GetDefaultList() { return 1; }
  virtual void SetLinkedObjectID(const CString&) {}
  virtual CString GetLinkedObjectID() { return CString(); }
  virtual CString GetFID() { return CString(); }
  // The engine instance (an untyped handle), or null.
  virtual void* GetLomixInstance() { return nullptr; }
  virtual void SetParam(long, VARIANT) {}
  virtual void GetParam(long, VARIANT*) {}
  // What the render window asks of the object under the cursor: the
  // message its hot link names (-1: no link) and running the link (1 when
  // it ran), its tooltip text, and a mouse message while it holds the input
  // (message, button flags, the point as (y << 16) | x; 0: not handled).
  virtual int GetHotLinkMessage() { return -1; }
  virtual int RunHotLink() { return 0; }
  virtual CString GetToolTipText() { return CString(); }
  virtual int OnMessage(unsigned /*code*/, int /*flags*/, int /*point*/) { return 0; }

  // A page-given variant's number as a long: integers as they are
  // (truncated to 32 bits), reals rounded to the nearest (ties to even),
  // a boolean as -1 or 0; any other kind, or a real beyond the 32-bit
  // range, gives 0.
  static long VariantToLong(const VARIANT& value);

 protected:
  // The store-entry parameter of an instance: writes (SetParam) or reads
  // the instance's engine object parameters for kParamObjectParams; other
  // ids and a null instance do nothing. True when the id was answered.
  static bool SetInstanceParam(void* instance, long id, const VARIANT& value);
  static bool GetInstanceParam(void* instance, long id, VARIANT* out);
};

class CArmyMan : public IArmyMan, public CSerialNum {
 public:
  CArmyMan() { Init(); }
  // Destroy.
  ~CArmyMan() override;
  CArmyMan(const CArmyMan&) = delete;
  CArmyMan& operator=(const CArmyMan&) = delete;

  // Instance null, both texts empty, identifier -1.
  void Init();
  // Keeps the instance and makes this entry its user data; the engine's
  // result.
  int Connect2LomixInstance(void* instance);
  // Takes over a placeable object's engine instance with its linked object
  // and feature identifiers: 0; 1 for a null object, 2 for an object
  // without an instance.
  int InitFromMoveable(CMoveable2* object);
  // Removes the instance from the world, forgets it and empties the texts.
  void Destroy();

  void Show(int on) override;
  unsigned GetObjectID() override { return m_nObjectID; }
  // Only an entry without an identifier takes one: id; else -1.
  unsigned SetObjectID(unsigned id) override;
  CSerialNum* GetSerialNumPtr() override { return this; }
  void SetLinkedObjectID(const CString& id) override { m_strLinkedObjectID = id; }
  CString GetLinkedObjectID() override { return m_strLinkedObjectID; }
  CString GetFID() override { return m_strFID; }
  void* GetLomixInstance() override { return m_pInstance; }
  void SetParam(long id, VARIANT value) override;
  void GetParam(long id, VARIANT* out) override;

 private:
  void* m_pInstance = nullptr;
  CString m_strLinkedObjectID;
  CString m_strFID;
  unsigned m_nObjectID = kNoObject;
};
