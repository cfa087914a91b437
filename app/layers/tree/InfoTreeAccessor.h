// The accessor through which all code reaches the object tree:
// OvGetSafeControl<CInfoTree*>(id) is the control registered under id with
// the application core when that control is the object tree (1), null for
// every other id, for a control of another kind and before the core exists.
// It asks the core through the application services and creates nothing.
// Threads: the browser's thread only.
#pragma once

class CInfoTree;

template <typename T> T OvGetSafeControl(int id);
template <> CInfoTree* OvGetSafeControl<CInfoTree*>(int id);
