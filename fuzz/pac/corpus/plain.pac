function FindProxyForURL(url, host) {
  if (isPlainHostName(host) || dnsDomainIs(host, '.example.co.uk')) return 'DIRECT';
  if (isInNet(host, '10.0.0.0', '255.0.0.0')) return 'PROXY 10.0.0.1:3128; DIRECT';
  if (shExpMatch(url, 'https://*')) return 'SOCKS s:1080';
  return 'PROXY proxy.example.com:8080';
}
