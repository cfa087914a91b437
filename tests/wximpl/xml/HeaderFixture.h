// A database-header-like key-tree text: a declaration, comments, both quote
// styles, Header\Map0\... keys, a value written across lines and an element
// that the sender marked send="0".
#pragma once

#include <string>

namespace xmlfixture {

inline const std::string kHeader =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
    "<!-- database header, written by the builder -->\n"
    "<Header version='3' kind=\"mpt\">\n"
    "\t<Name>Alps &amp; valleys</Name>\n"
    "\t<MaxDepth>12</MaxDepth>\n"
    "\t<Origin>-1.25E-3</Origin>\n"
    "\t<Size>123456789012</Size>\n"
    "\t<Id>0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9</Id>\n"
    "\t<Map0 type=\"color\">\n"
    "\t\t<MaxBlockSize>65536</MaxBlockSize>\n"
    "\t\t<Scale>0.5</Scale>\n"
    "\t\t<!-- one entry per level -->\n"
    "\t\t<Level>1</Level>\n"
    "\t\t<Level>2</Level>\n"
    "\t\t<Level>3</Level>\n"
    "\t</Map0>\n"
    "\t<Map1 type='height' send=\"1\">\n"
    "\t\t<MaxBlockSize>\n"
    "\t\t\t5\n"
    "\t\t</MaxBlockSize>\n"
    "\t\t<Map>inner</Map>\n"
    "\t</Map1>\n"
    "\t<Secret send=\"0\"><Key>xyz</Key></Secret>\n"
    "\t<Empty/>\n"
    "\t<Flag on='1' label=\"a b\" />\n"
    "</Header>\n";

}  // namespace xmlfixture
