var answers = { intranet: 'DIRECT' };
function pick(host) { return answers[host] || 'PROXY p:' + dnsDomainLevels(host); }
function FindProxyForURL(url, host) { return pick(host); }
