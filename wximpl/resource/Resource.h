// Resources, resource folders and cursors. The Win32 resource calls of the
// application layer are served from plain files in the resource folder
// (GetOrvandelPath() + "res"), indexed by "BVResource.xml" there:
//
//   <BVResource>
//     <Section type="2">                 a resource type as text ("2": bitmaps)
//       <Resource ID="7" href="logo.bmp"/>   a decimal number or a name; the
//     </Section>                             file's path in the resource folder
//   </BVResource>
//
// The index is read on first use. A found resource is cached for the process:
// its handle (a tRscItem) stays valid until exit, also while the cache grows.
// The layer also keeps the import plug-in folder "PMPlugs" and hands the disk
// cache folder to the start-up code. Cursors are not loaded on this platform;
// a built-in table of cursor images exists, which nothing asks for.
//
// Browser's thread only; no locks.
#pragma once

#include "wximpl/base/Win32Types.h"
#include "wximpl/string/String.h"

class CXMLNode;
class CPoint;

// One found resource; a pointer to it is the resource handle.
struct tRscItem {
  CXMLNode* node = nullptr;        // the resource's element in the index
  int id = 0;                      // the name as a decimal number; 0 for a text name
  CString name;                    // the name looked up, as text
  unsigned char* data = nullptr;   // the loaded bytes, null until LoadResource
  DWORD size = 0;                  // their count
  CString type;                    // the type looked up, as text
};

// --- Folders ---
// Sets the resource folder when GetOrvandelPath() + "res" is a folder, then
// the import plug-in folder when GetOrvandelPath() + "PMPlugs" is one. 1 when
// both exist; 0 when "res" is missing (the plug-in folder is then not looked
// for) or "PMPlugs" is missing. Called once at the plug-in's start-up.
int InitResource();
// Nothing to do: the cache lives until exit.
void UninitResource();
CString GetResourcePath();
CString GetPMPlugPath();
// The bundle's resources folder, ending with a slash; empty when unknown.
CString GetOrvandelPath();
// The disk-cache folder, ending with a slash; empty when unknown.
CString GetCacheDataPath();
// GetOrvandelPath() + name: when that is a folder, out takes it and the
// result is true.
bool locate_dir(const CString& name, CString& out);

// --- Resources ---
// The resource index (a CXMLTree). The first call reads it and gives null
// when that fails; later calls give the tree, which then stays empty.
void* AfxGetResourceHandle();
// The handle of the resource name of type type in the index, or null. A
// name or type whose pointer value is at most 0xFFFF is a number (its low 16
// bits, as decimal text). A cached resource is found again without the
// index: a number matches by its value whatever the type, a text name when
// the name and the type are the same ignoring case. In the index a section
// matches when its "type" equals the type ignoring case, and a resource when
// its "ID" equals the name ignoring case.
void* FindResource(void* index, const char* name, const char* type);
// Reads the resource's file (the resource folder + "/" + its "href"): its
// bytes, also kept in the handle, or null. Type "2" is a bitmap file whose
// first 14 bytes (the file header) are skipped. Null for a missing, empty or
// unreadable file, a bitmap not longer than its header and a path longer than
// 1,023 characters. Bytes of an earlier load are freed first. The module is
// ignored.
void* LoadResource(void* module, void* handle);
void* LockResource(void* data);
DWORD SizeofResource(void* module, void* handle);
// Frees the handle's bytes and sets its data and size to null and 0; 0.
int BVFreeResource(void* module, void* handle);

// --- Cursors ---
// No cursor is loaded on this platform: null.
HCURSOR LoadCursor(void* instance, const char* name);
// 0: there is no previous cursor.
HCURSOR SetCursor(HCURSOR cursor);
// Fills the cursor tables once: 16 ids, each a 32 x 32 XPM image of three
// colours (" " black, "." white, "X" transparent) and its hot spot.
void cursor_data_init();
// The XPM rows of a cursor id (the header, three colour lines and 32 pixel
// rows), or null for an id not in the table.
const char* const* cursor_get_data(int id);
// The hot spot of a cursor id, or null.
const CPoint* cursor_get_hotspot(int id);

// Forgets both folders, the index and every cached resource (freeing their
// bytes): the state before InitResource. For tests.
void ResetResources();
