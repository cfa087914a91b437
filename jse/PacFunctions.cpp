#include "jse/PacFunctions.h"

namespace {

const char* const kNone[] = {nullptr};
const char* const kHost[] = {"host"};
const char* const kHostDomain[] = {"host", "domain"};
const char* const kHostHostdom[] = {"host", "hostdom"};
const char* const kInNet[] = {"ipaddr", "pattern", "maskstr"};
const char* const kIpChars[] = {"ipchars"};
const char* const kUrlPattern[] = {"url", "pattern"};
const char* const kWeekdays[] = {"wd1", "wd2", "gmt"};
const char* const kTimes[] = {"h1", "m1", "s1", "h2", "m2", "s2", "gmt"};
const char* const kMessage[] = {"message"};

// The scripts run without name resolution: dnsResolve answers an address
// written as four decimal parts (each at most 255) as it stands and null for
// every name, and myIpAddress the loopback address.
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

// A dotted address answers itself (no name resolves): null would misroute isInNet(dnsResolve(address), ...).
const char kDnsResolve[] = R"(
  var groups = /^(\d{1,3})\.(\d{1,3})\.(\d{1,3})\.(\d{1,3})$/.exec(String(host));
  if (groups == null || groups[1] > 255 || groups[2] > 255 || groups[3] > 255 || groups[4] > 255) return null;
  return String(host);)";

// weekdayRange(wd1[, wd2][, "GMT"]): today (local time, or universal with
// "GMT" last) is wd1, or lies from wd1 to wd2, the range wrapping past
// Saturday. Days are SUN to SAT; another name answers false.
const char kWeekdayRange[] = R"(
  var days = {SUN: 0, MON: 1, TUE: 2, WED: 3, THU: 4, FRI: 5, SAT: 6};
  var argc = arguments.length;
  var now = new Date();
  var today = now.getDay();
  if (argc > 0 && arguments[argc - 1] == 'GMT') { argc--; today = now.getUTCDay(); }
  if (argc < 1 || argc > 2) return false;
  var first = days.hasOwnProperty(arguments[0]) ? days[arguments[0]] : -1;
  var last = argc == 2 ? (days.hasOwnProperty(arguments[1]) ? days[arguments[1]] : -1) : first;
  if (first < 0 || last < 0) return false;
  if (first <= last) return first <= today && today <= last;
  return today >= first || today <= last;)";

// timeRange(hour), (hour1, hour2), (h1, m1, h2, m2), (h1, m1, s1, h2, m2,
// s2), each with "GMT" last for universal time: the hour is hour; the hour
// lies from hour1 to hour2; the time of day lies from the first time to the
// second (minutes forms up to the second's last second), wrapping past
// midnight when the first is later. Another number of arguments throws.
const char kTimeRange[] = R"(
  var argc = arguments.length;
  var now = new Date();
  var gmt = argc > 0 && arguments[argc - 1] == 'GMT';
  if (gmt) argc--;
  var hour = gmt ? now.getUTCHours() : now.getHours();
  var second = hour * 3600 + (gmt ? now.getUTCMinutes() : now.getMinutes()) * 60 +
               (gmt ? now.getUTCSeconds() : now.getSeconds());
  var a = arguments;
  var from, to, at = second;
  if (argc == 1) return hour == Number(a[0]);
  if (argc == 2) { from = Number(a[0]); to = Number(a[1]); at = hour; }
  else if (argc == 4) { from = a[0] * 3600 + a[1] * 60; to = a[2] * 3600 + a[3] * 60 + 59; }
  else if (argc == 6) { from = a[0] * 3600 + a[1] * 60 + Number(a[2]); to = a[3] * 3600 + a[4] * 60 + Number(a[5]); }
  else throw new Error('timeRange: bad number of arguments');
  if (from <= to) return from <= at && at <= to;
  return at >= from || at <= to;)";

// alert(message): scripts call it to trace their answers; it shows nothing.
const char kAlert[] = R"(return undefined;)";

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
    {"weekdayRange", 3, kWeekdays, kWeekdayRange},
    {"timeRange", 7, kTimes, kTimeRange},
    {"alert", 1, kMessage, kAlert},
};

const size_t kPacFunctionCount = sizeof kPacFunctions / sizeof kPacFunctions[0];
