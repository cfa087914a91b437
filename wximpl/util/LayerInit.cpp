#include "wximpl/util/LayerInit.h"

#include <wx/app.h>
#include <wx/init.h>

int WxImplInitialize() { return wxInitialize() ? 1 : 0; }

void WxImplUninitialize() { wxUninitialize(); }
