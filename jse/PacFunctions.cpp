#include "jse/PacFunctions.h"

namespace {

const char* const kNone[] = {nullptr};
const char* const kHost[] = {"host"};
const char* const kHostDomain[] = {"host", "domain"};
const char* const kHostHostdom[] = {"host", "hostdom"};
const char* const kInNet[] = {"ipaddr", "pattern", "maskstr"};
const char* const kIpChars[] = {"ipchars"};
const char* const kUrlPattern[] = {"url", "pattern"};

// The scripts run without name resolution: dnsResolve answers null for every
// host and myIpAddress the loopback address.
const char kIsPlainHostName[] = R"(return String(host).indexOf('.') < 0;)";

const char kDnsDomainIs[] = R"(
  host = String(host);
  domain = String(domain);
  return host.length >= domain.length &&
         host.substring(host.length - domain.length) == domain;)";

const char kLocalHostOrDomainIs[] = R"(
  host = String(host);
  hostdom = String(hostdom);
  return host == hostdom || hostdom.lastIndexOf(host + '.', 0) == 0;)";

const char kIsResolvable[] = R"(return dnsResolve(host) != null;)";

const char kIsInNet[] = R"(
  var groups = /^(\d{1,3})\.(\d{1,3})\.(\d{1,3})\.(\d{1,3})$/.exec(ipaddr);
  if (groups == null) {
    ipaddr = dnsResolve(ipaddr);
    if (ipaddr == null) return false;
  } else if (groups[1] > 255 || groups[2] > 255 || groups[3] > 255 || groups[4] > 255) {
    return false;
  }
  var address = convert_addr(ipaddr);
  var net = convert_addr(pattern);
  var mask = convert_addr(maskstr);
  return (address & mask) == (net & mask);)";

const char kConvertAddr[] = R"(
  var parts = String(ipchars).split('.');
  return ((parts[0] & 0xff) << 24) | ((parts[1] & 0xff) << 16) |
         ((parts[2] & 0xff) << 8) | (parts[3] & 0xff);)";

const char kDnsResolve[] = R"(return null;)";

const char kMyIpAddress[] = R"(return '127.0.0.1';)";

const char kDnsDomainLevels[] = R"(return String(host).split('.').length - 1;)";

// A shell pattern: '.' stands for itself, '*' for any run of characters, '?'
// for any one character; every other character keeps its regular-expression
// meaning. The whole text must match.
const char kShExpMatch[] = R"(
  var re = String(pattern).replace(/\./g, '\\.').replace(/\*/g, '.*').replace(/\?/g, '.');
  return new RegExp('^' + re + '$').test(url);)";

}  // namespace

const PacFunction kPacFunctions[] = {
    {"isPlainHostName", 1, kHost, kIsPlainHostName},
    {"dnsDomainIs", 2, kHostDomain, kDnsDomainIs},
    {"localHostOrDomainIs", 2, kHostHostdom, kLocalHostOrDomainIs},
    {"isResolvable", 1, kHost, kIsResolvable},
    {"isInNet", 3, kInNet, kIsInNet},
    {"convert_addr", 1, kIpChars, kConvertAddr},
    {"dnsResolve", 1, kHost, kDnsResolve},
    {"myIpAddress", 0, kNone, kMyIpAddress},
    {"dnsDomainLevels", 1, kHost, kDnsDomainLevels},
    {"shExpMatch", 2, kUrlPattern, kShExpMatch},
};

const size_t kPacFunctionCount = sizeof kPacFunctions / sizeof kPacFunctions[0];
