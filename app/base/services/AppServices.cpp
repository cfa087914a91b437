/*
 * Keeps the installed service pointers and tests them at each access, so a reference obtained
 * before an install goes on naming the earlier object.
 */
#include "app/base/services/AppServices.h"

#include <sys/stat.h>

namespace {

// Built on first use, so calls made while other static objects are being constructed find it
// ready.
IAppServices& DefaultApp() {
  static IAppServices defaults;
  return defaults;
}

IViewServices& DefaultView() {
  static IViewServices defaults;
  return defaults;
}

// Set and read on the browser's thread only.
IAppServices* g_app = nullptr;
IViewServices* g_view = nullptr;
PageTextAllocator g_pageTextAllocator = nullptr;

}  // namespace

IAppServices& AppServices() { return g_app != nullptr ? *g_app : DefaultApp(); }
IViewServices& ViewServices() { return g_view != nullptr ? *g_view : DefaultView(); }

void InstallAppServices(IAppServices* services) { g_app = services; }
void InstallViewServices(IViewServices* services) { g_view = services; }

void* IAppServices::AllocPageText(std::size_t size) {
  return g_pageTextAllocator != nullptr ? g_pageTextAllocator(size) : nullptr;
}

// Independent of the installed services: InstallAppServices(nullptr) leaves the allocator in
// place.
void InstallPageTextAllocator(PageTextAllocator allocator) { g_pageTextAllocator = allocator; }

int IAppServices::CheckFile(const CString& path, CString& found, int) {
  // stat follows symbolic links: a link to a regular file gives 2, a directory 4, with found left
  // untouched.
  struct stat info {};
  if (!path.IsEmpty() && ::stat(path, &info) == 0 && S_ISREG(info.st_mode)) {
    found = path;
    return 2;
  }
  return 4;
}
