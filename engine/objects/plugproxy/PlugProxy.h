// The host's network proxy as raster plug-ins receive it: the proxy type
// (-1 not read, 0 none, above 0 a proxy or a proxy script) and the resolver
// handed to plug-ins of version 18 and above. The host's proxy discovery
// installs them when it reads its settings at start-up and withdraws them
// when it forgets them; until then plug-ins get no resolver.
// Threads: set by the browser's thread before sources are opened; read by
// any thread.
#pragma once

// The host's proxy resolver handed to plug-ins as parameter 7
// (kPlugParamProxyResolver of RasterPlug.h): 0 with the proxy for the URL in
// *settings, -1 when the URL goes direct.
struct proxy_settings;
typedef int (*PlugProxyResolver)(const char* url, proxy_settings* settings);

void SetPlugProxy(int type, PlugProxyResolver resolver);
int GetPlugProxyType();
PlugProxyResolver GetPlugProxyResolver();
