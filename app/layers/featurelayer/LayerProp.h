// CLayerProp<T>: the template object of a feature layer for the object
// class T: T itself, linked to its layer. A template stands for every
// object of its layer at once: it carries the layer-wide values, never joins
// the object tree or the store, and answers IsDummyObject with 1. Asked for
// its attribute data it rebuilds it from the layer's description: each
// attribute field the description marks (bit 0 of the third number of its
// first XML attribute) stays, with the reference "[name]" as its value.
// Threads: the browser's thread only.
#pragma once

#include <type_traits>

#include "app/objects/moveable/Moveable2.h"
#include "wximpl/string/String.h"
#include "wximpl/xml/XMLTree.h"

class CGroupLayerData;

// Refills tree with the attribute fields of the layer's root description
// ("<FieldsData>" holding the marked fields); the tree emptied when the
// layer has no group or root layer, or the fields do not parse.
void BuildLayerAttributeFields(const CGroupLayerData* layer, CXMLTree& tree);

template <class T>
class CLayerProp : public T {
 public:
  // Property-hiding bits every template adds to its class's.
  static constexpr unsigned long kTemplateFlags = 0x4C020010ul;
  // The height type a template never takes: vertices relative to the pivot.
  static constexpr unsigned kPivotRelativeBit = 1u << CMoveable2::kHeightFlat;
  // The parent item that keeps an object out of the object tree.
  static constexpr unsigned long kNotInTree = 0xFFFFFFFFul;

  // T built with the tree-item kind 0 (a feature layer's objects).
  explicit CLayerProp(CGroupLayerData* layer)
    requires std::is_constructible_v<T, int>
      : T(0), m_pLayerData(layer) {
    Init();
  }
  // The polyline or polygon template (polygon 0 or 1).
  CLayerProp(CGroupLayerData* layer, int polygon)
    requires std::is_constructible_v<T, int, int>
      : T(polygon, 0), m_pLayerData(layer) {
    Init();
  }
  ~CLayerProp() override = default;
  CLayerProp(const CLayerProp&) = delete;
  CLayerProp& operator=(const CLayerProp&) = delete;

  int IsDummyObject() override { return 1; }
  int CanAddToTree() override { return 0; }
  virtual void FillAttributesFields() {}
  // The same tree object on every call, refilled from the layer.
  CXMLTree* GetXMLClientData(CString /*ns*/) override {
    CXMLTree& tree = this->KeptXMLClientData();
    BuildLayerAttributeFields(m_pLayerData, tree);
    return &tree;
  }

  CGroupLayerData* m_pLayerData;

 private:
  void Init() {
    this->m_dwFlags |= kTemplateFlags;
    this->m_nValidHeightTypes &= ~kPivotRelativeBit;
    this->CMoveable2::Init(CString(), kNotInTree, CString(), -1);
  }
};
