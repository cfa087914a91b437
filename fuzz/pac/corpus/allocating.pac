var calls = 0;
function FindProxyForURL(url, host) { calls++; var s = ''; for (;;) { try { s += 'xxxxxxxxxxxxxxxx'; } catch (e) { } } }
