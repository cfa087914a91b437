var x = 0;
while (true) { x++; }
function FindProxyForURL(url, host) { return 'PROXY p:1'; }