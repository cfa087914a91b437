// The creation of XML DOM documents. The platform's document pointer can
// create no document (wximpl/inert/XmlDocument.h), so every creation here
// answers an empty pointer; the callers are written for that answer.
// Threads: the browser's thread only.
#pragma once

#include "wximpl/inert/XmlDocument.h"
#include "wximpl/util/ComValue.h"

// Flags of the creation functions.
inline constexpr int kXmlRethrow = 2;     // raise the COM error again
inline constexpr int kXmlShowError = 4;   // show a message box on failure
// Bit 8 (clear a made document's first two settings) has nothing to act on:
// no document is ever made here.

// Asks for a document under each of the known ProgIDs in turn, storing the
// ProgID tried last in progId.
void CreateXmlInstance(IXMLDOMDocument2Ptr& document, _bstr_t& progId);
// CreateXmlInstance under a COM-error handler: when creation raises one and
// no document was made, flag 4 shows "Error: can not load XML Object-" and the
// ProgID in a box captioned "Error"; flag 2 raises the error again.
IXMLDOMDocument2Ptr CreateXMLDomDocument2Helper(int flags);
// The helper's document; when it is empty, flag 4 shows "Error: interface
// IXMLDOMDocument2 not found" and flag 2 raises a COM error 0x80000000.
IXMLDOMDocument2Ptr CreateXMLDOMDocument2(int flags);
// The helper's document: always empty here, and nothing is shown.
IXMLDOMDocument2Ptr CreateXMLDOMDocument(int flags);
