// The project's tree section "INFO_TREE": the object tree's container line,
// its name index, the root sort mode and one line per group. Reading it
// builds every group of the project (with its lock, colour, viewpoint and
// action, visibility range, sort mode and client data) and the tree's group
// table, by whose line numbers object records later name their groups.
//
// A group line: "i = parent <{>name<}> state" followed by the optional parts
// (Grp) locked colour, (ACTION) command parameter, (Grp2) x y height
// distance yaw pitch icon, (Grp3) kind height, (Grp4) sort, (Vis) minimum
// maximum and (XML) <{>client data<}>, in any order. A malformed optional
// part takes its fallbacks; a malformed leading item throws the profile's
// parse error to the project loader.
// Threads: the browser's thread only.
#pragma once

#include "wximpl/string/String.h"

class CInfoTree;
class COVProfile;

// Reads the section into the tree (see CInfoTree::Load): 1 when it was read
// to its end or is missing and counts as empty, else 0.
int LoadInfoTreeSection(CInfoTree& tree, COVProfile& profile, int table);

// Removes the "<OVData>" blocks of a client-data text in place, for
// projects of versions 4.06.000 to 4.06.001 only; a layer description
// ("<PlugData>" .. "</PlugData>") is never changed. An "<OVData>" without
// "</OVData>" after it leaves the rest of the text as it stands.
void RemoveOVData(CString& text);
