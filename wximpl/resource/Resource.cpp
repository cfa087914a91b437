// Folders and the resource index; the cursor tables are in Cursors.cpp.
#include "wximpl/resource/Resource.h"

#include <strings.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include "wximpl/containers/TemplateArray.h"
#include "wximpl/file/Folders.h"
#include "wximpl/file/IOFILE.h"
#include "wximpl/xml/XMLTree.h"

namespace {

constexpr const char* kIndexFile = "BVResource.xml";
constexpr const char* kBitmapType = "2";
constexpr long long kBitmapFileHeader = 14;  // skipped: the caller wants the bitmap info onwards
constexpr size_t kMaxResourcePath = 1023;

// The process-wide resource state, released at exit. The resource folder
// itself (resource_path) is kept by the folders code, where the string table
// reads it too.
struct ResourceState {
  CString pmplug_path;
  std::unique_ptr<CXMLTree> g_resource;  // the index, created on first use
  // The cache holds pointers, so that a handle keeps its address when the
  // array grows.
  typedef CTemplateArray<tRscItem*, 100> tRscCache;
  std::unique_ptr<tRscCache> g_AppRsc = std::make_unique<tRscCache>();

  // The folder's holder is not touched at exit: it may be gone already.
  ~ResourceState() { FreeItems(); }
  void FreeItems() {
    for (int i = 0; i < g_AppRsc->GetCount(); ++i) {
      delete[] (*g_AppRsc)[i]->data;
      delete (*g_AppRsc)[i];
    }
  }
  void Clear() {
    FreeItems();
    g_AppRsc = std::make_unique<tRscCache>();  // the array has no removal
    g_resource.reset();
    SetResourceFolder(std::string());
    pmplug_path.Empty();
  }
};

ResourceState& State() {
  static ResourceState state;
  return state;
}

// A name or type pointer at most 0xFFFF is a number: its low 16 bits as text.
CString ResourceText(const char* nameOrType) {
  const uintptr_t value = reinterpret_cast<uintptr_t>(nameOrType);
  if (value <= 0xFFFF) return CString(std::to_string(value & 0xFFFF).c_str());
  return CString(nameOrType);
}

// The decimal value of a text made only of digits; 0 for any other text.
int DecimalId(const CString& text) {
  if (text.IsEmpty() || text.GetLength() > 9) return 0;
  int value = 0;
  for (int i = 0; i < text.GetLength(); ++i) {
    const char c = text.GetAt(i);
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
  }
  return value;
}

// A number matches a cached item by its value whatever the type; a text
// name only an item of the same name and type. Every text name reads as id
// 0, so matching text names by id would hand back the first text-named
// resource cached for any other text name.
tRscItem* FindCached(int id, const CString& name, const CString& type) {
  const auto& cache = *State().g_AppRsc;
  for (int i = 0; i < cache.GetCount(); ++i) {
    tRscItem* item = cache[i];
    if (id != 0 ? item->id == id
                : item->id == 0 && item->name.CompareNoCase(name) == 0 && item->type.CompareNoCase(type) == 0) {
      return item;
    }
  }
  return nullptr;
}

bool AttributeIs(CXMLNode* node, const char* attribute, const CString& wanted) {
  char* value = nullptr;
  return node->GetAttrib(nullptr, attribute, &value) && value && ::strcasecmp(value, wanted) == 0;
}

CXMLNode* FindInSection(CXMLNode* section, const CString& name) {
  char path[32];
  for (int k = 0;; ++k) {
    std::snprintf(path, sizeof path, "Resource[%d]", k);
    CXMLNode* resource = section->GetNode(path);
    if (!resource) return nullptr;
    if (AttributeIs(resource, "ID", name)) return resource;
  }
}

CXMLNode* FindInIndex(CXMLNode* root, const CString& name, const CString& type) {
  char path[48];
  for (int n = 0;; ++n) {
    std::snprintf(path, sizeof path, "%s[%d]", "BVResource\\Section", n);
    CXMLNode* section = root->GetNode(path);
    if (!section) return nullptr;
    if (!AttributeIs(section, "type", type)) continue;
    if (CXMLNode* resource = FindInSection(section, name)) return resource;
  }
}

// Reads size - skip bytes from offset skip; null on any failure. Nothing
// left to read is a failure too, since a file-layer read of zero bytes fails:
// an empty resource gives null, a bitmap shorter than its header no negative size.
unsigned char* ReadFrom(IOFILE& file, long long skip, DWORD& count) {
  long long size = 0;
  if (file.GetSize(&size) != 0 || size <= skip || size - skip > UINT32_MAX) return nullptr;
  const long long n = size - skip;
  unsigned char* bytes = new (std::nothrow) unsigned char[static_cast<size_t>(n)];
  if (!bytes) return nullptr;
  if (file.Seek(skip, IOSEEK_SET) != 0 || file.Read(bytes, n) != 0) {
    delete[] bytes;
    return nullptr;
  }
  count = static_cast<DWORD>(n);
  return bytes;
}

}  // namespace

int InitResource() {
  ResourceState& s = State();
  const std::string res = ResourceFolderPath();
  if (res.empty() || !WxDirExists(res.c_str())) return 0;
  SetResourceFolder(res);
  return locate_dir("PMPlugs", s.pmplug_path) ? 1 : 0;
}

void UninitResource() {}

CString GetResourcePath() { return CString(GetResourceFolder().c_str()); }

CString GetPMPlugPath() { return State().pmplug_path; }

CString GetOrvandelPath() {
  char folder[FOLDER_PATH_SIZE + 1];
  return ::GetOrvandelPath(sizeof folder, folder) > 0 ? CString(folder) : CString();
}

CString GetCacheDataPath() {
  char folder[FOLDER_PATH_SIZE + 1];
  return ::GetCacheDataPath(sizeof folder, folder) > 0 ? CString(folder) : CString();
}

bool locate_dir(const CString& name, CString& out) {
  const CString folder = GetOrvandelPath();
  if (folder.IsEmpty()) return false;
  const CString path = folder + name;
  if (!WxDirExists(path)) return false;
  out = path;
  return true;
}

void* AfxGetResourceHandle() {
  ResourceState& s = State();
  if (s.g_resource) return s.g_resource.get();
  s.g_resource = std::make_unique<CXMLTree>();
  // Without a resource folder there is no index to read (and no file
  // "/BVResource.xml" to take for one).
  const CString resource_path = GetResourcePath();
  const CString path = resource_path + "/" + kIndexFile;
  if (resource_path.IsEmpty() || !s.g_resource->ReadFromFile(path)) {
    s.g_resource->Clean();  // stays empty: no resource is found
    return nullptr;
  }
  return s.g_resource.get();
}

void* FindResource(void* index, const char* name, const char* type) {
  const CString nameText = ResourceText(name);
  const CString typeText = ResourceText(type);
  const int id = DecimalId(nameText);
  if (tRscItem* item = FindCached(id, nameText, typeText)) return item;
  CXMLTree* tree = static_cast<CXMLTree*>(index);
  if (!tree || !tree->m_pRoot) return nullptr;
  CXMLNode* node = FindInIndex(tree->m_pRoot, nameText, typeText);
  if (!node) return nullptr;
  tRscItem* item = new tRscItem;
  item->node = node;
  item->id = id;
  item->name = nameText;
  item->type = typeText;
  State().g_AppRsc->Add(item);
  return item;
}

void* LoadResource(void*, void* handle) {
  tRscItem* item = static_cast<tRscItem*>(handle);
  if (!item) return nullptr;
  BVFreeResource(nullptr, item);  // freed, not only forgotten: the bytes of an earlier load would leak
  char* href = nullptr;
  if (!item->node || !item->node->GetAttrib(nullptr, "href", &href) || !href) return nullptr;
  const std::string path = GetResourceFolder() + "/" + href;
  // An over-long path is refused, never cut: a cut path names another file
  // (or a folder), whose bytes would be handed out as this resource.
  if (path.size() > kMaxResourcePath) return nullptr;
  IOFILE file;
  if (file.Open(path.c_str(), IOMODE_READ) != 0) return nullptr;
  const long long skip = item->type == kBitmapType ? kBitmapFileHeader : 0;
  item->data = ReadFrom(file, skip, item->size);
  return item->data;
}

void* LockResource(void* data) { return data; }

DWORD SizeofResource(void*, void* handle) { return handle ? static_cast<tRscItem*>(handle)->size : 0; }

int BVFreeResource(void*, void* handle) {
  tRscItem* item = static_cast<tRscItem*>(handle);
  if (!item) return 0;
  delete[] item->data;
  item->data = nullptr;
  item->size = 0;
  return 0;
}

void ResetResources() { State().Clear(); }
