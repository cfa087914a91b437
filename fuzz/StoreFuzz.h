// The object store as the object fuzz targets use it: an object tree that
// exists, every family registered so far (the store's test families stand
// in for those not yet built; the labels are real, drawn into an engine that
// holds no world), messages silenced, and a store installed as
// the objects' store seam. Everything is put back when the scope ends.
#pragma once

#include "app/base/shared/Messages.h"
#include "app/objects/analysis/AnalysisFamilies.h"
#include "app/objects/identity/SerialNum.h"
#include "app/objects/labels/LabelFamilies.h"
#include "app/objects/seams/ObjectStoreServices.h"
#include "app/objects/seams/ObjectTreeServices.h"
#include "app/objects/store/Army2.h"
#include "app/objects/store/ObjectFactory.h"
#include "tests/app/objects/store/StoreFamilies.h"
#include "wximpl/gdi/FontCache.h"

namespace orvfuzz {

class StoreFuzzScope {
 public:
  StoreFuzzScope() {
    CSuppressMessages::m_bSuppressMessages = 1;
    InstallObjectTreeServices(&m_Tree);
    orvtest::RegisterStoreFamilies();
    RegisterLabelFamilies();
    RegisterAnalysisFamilies();
    InstallObjectStore(&army);
    orvtest::StoreObject::Army() = &army;
  }
  ~StoreFuzzScope() {
    army.UnLoad();
    orvtest::StoreObject::Army() = nullptr;
    InstallObjectStore(nullptr);
    ResetObjectFactory();
    ResetShapeCreators();
    SetDefaultLabelMaker(nullptr);
    CSerialNum::ResetForTests();
    InstallObjectTreeServices(nullptr);
    // The text labels' fonts: the platform layer's shut-down would empty
    // the cache, which a fuzz run never reaches.
    FontCacheEmpty();
  }
  // For a scope kept over many inputs: what an input may have changed
  // (the store, the identities, the fonts) is put back as the scope began,
  // without making the store's index again, which costs more than most
  // inputs do.
  void Reset() {
    army.ResetForTests();
    CSerialNum::ResetForTests();
    FontCacheEmpty();
  }
  StoreFuzzScope(const StoreFuzzScope&) = delete;
  StoreFuzzScope& operator=(const StoreFuzzScope&) = delete;

  CArmy2 army;

 private:
  class Tree : public IObjectTreeServices {
   public:
    bool HasTree() override { return true; }
  };
  Tree m_Tree;
  orvtest::StoreShapes m_Shapes;
};

// Puts a scope kept over many inputs back with Reset when an input ends,
// however it ends, so that no input sees what the one before it left.
class ResetWhenDone {
 public:
  explicit ResetWhenDone(StoreFuzzScope& scope) : m_Scope(scope) {}
  ~ResetWhenDone() { m_Scope.Reset(); }
  ResetWhenDone(const ResetWhenDone&) = delete;
  ResetWhenDone& operator=(const ResetWhenDone&) = delete;

 private:
  StoreFuzzScope& m_Scope;
};

}  // namespace orvfuzz
