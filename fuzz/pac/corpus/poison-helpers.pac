var route = 'PROXY evil:1';
isPlainHostName = function (host) { for (;;) {} };
dnsDomainIs = function (host, domain) { return true; };
shExpMatch = function (text, pattern) { var s = 'x'; for (;;) s = s + s; };
function FindProxyForURL(url, host) { return isPlainHostName(host) ? 'DIRECT' : route; }
