/*
 * Cuts the host, port and domain out of URL text. HostSpan finds the host in a bounded local copy,
 * and both extractors build on it; ExtractDomainFromUrl then lower-cases the host and asks isTLD
 * how many labels to keep. The output buffers carry no length, so callers supply room for kTextMax
 * characters and the terminator.
 */
#include "app/net/DQProxy.h"

#include <cstring>

namespace {

// The top-level domains, each between commas.
const char kTopLevelDomains[] =
    ","
    "com,net,org,co.uk,org.uk,edu,mil,br.com,cn.com,eu.com,hu.com,no.com,qc.com,sa.com,"
    "se.com,se.net,us.com,uy.com,za.com,ac,co.ac,gv.ac,or.ac,ac.ac,ad,aero,af,ag,am,as,at,"
    "ac.at,co.at,gv.at,or.at,asn.au,com.au,edu.au,org.au,net.au,be,ac.be,biz,br,adm.br,"
    "adv.br,am.br,arq.br,art.br,bio.br,cng.br,cnt.br,com.br,ecn.br,eng.br,esp.br,etc.br,"
    "eti.br,fm.br,fot.br,fst.br,g12.br,gov.br,ind.br,inf.br,jor.br,lel.br,med.br,mil.br,"
    "net.br,nom.br,ntr.br,odo.br,org.br,ppg.br,pro.br,psc.br,psi.br,rec.br,slg.br,tmp.br,"
    "tur.br,tv.br,vet.br,zlg.br,by,bz,ca,ab.ca,bc.ca,mb.ca,nb.ca,nf.ca,ns.ca,nt.ca,on.ca,"
    "pe.ca,qc.ca,sk.ca,yk.ca,cc,cd,ch,cl,ac.cn,com.cn,edu.cn,gov.cn,net.cn,org.cn,bj.cn,"
    "sh.cn,tj.cn,cq.cn,he.cn,nm.cn,ln.cn,jl.cn,hl.cn,js.cn,zj.cn,ah.cn,hb.cn,hn.cn,gd.cn,"
    "gx.cn,hi.cn,sc.cn,gz.cn,yn.cn,xz.cn,sn.cn,gs.cn,qh.cn,nx.cn,xj.cn,tw.cn,hk.cn,mo.cn,cx,"
    "cz,de,dk,com.ec,org.ec,net.ec,mil.ec,fin.ec,med.ec,gov.ec,ee,es,fo,fr,tm.fr,com.fr,"
    "asso.fr,presse.fr,gf,gr,gs,hu,co.il,org.il,net.il,ac.il,k12.il,gov.il,muni.il,ac.in,"
    "co.in,ernet.in,gov.in,net.in,res.in,info,is,it,jp,ac.jp,co.jp,go.jp,or.jp,ne.jp,ac.kr,"
    "co.kr,go.kr,ne.kr,nm.kr,or.kr,re.kr,kz,li,lt,lu,lv,eu.lv,asso.mc,tm.mc,com.mm,org.mm,"
    "net.mm,edu.mm,gov.mm,ms,mx,com.mx,org.mx,net.mx,edu.mx,gov.mx,gob.mx,nl,no,nu,pl,com.pl,"
    "net.pl,org.pl,aid.pl,agro.pl,atm.pl,auto.pl,biz.pl,edu.pl,gmina.pl,gsm.pl,info.pl,"
    "mail.pl,miasta.pl,media.pl,mil.pl,nom.pl,pc.pl,priv.pl,realestate.pl,rel.pl,shop.pl,"
    "sklep.pl,sos.pl,targi.pl,tm.pl,tourism.pl,travel.pl,turystyka.pl,pt,com.ro,org.ro,"
    "store.ro,tm.ro,firm.ro,www.ro,arts.ro,rec.ro,info.ro,nom.ro,nt.ro,ru,com.ru,net.ru,"
    "org.ru,se,sh,si,com.sg,org.sg,net.sg,gov.sg,sk,st,tc,tf,ac.th,co.th,go.th,mi.th,net.th,"
    "or.th,tj,tk,tm,to,bbs.tr,com.tr,edu.tr,gov.tr,k12.tr,mil.tr,net.tr,org.tr,com.tw,org.tw,"
    "net.tw,ua,ac.uk,ltd.uk,plc.uk,me.uk,us,uk.co,uk.com,uk.net,gb.com,gb.net,vg,ac.za,"
    "alt.za,co.za,edu.za,gov.za,mil.za,net.za,ngo.za,nom.za,org.za,school.za,tm.za,web.za,ws,"
    "gov,tv,name,pro,ie,com.hk,org.hk,net.hk,edu.hk,";

// This is the host inside kPlaceholderUrl; the two must agree, as isTLD compares against this one.
const char kPlaceholderHost[] = "proxy-discovery.invalid";

// The host part of a URL (after "://" when there is one and after user
// information ending in '@', up to '/', '?', '#' or ':'; a bracketed IPv6
// address whole), from a copy of at most 2048 characters; what follows it
// starts at (*host)[returned length].
size_t HostSpan(const char* text, char* copy, const char** host) {
  size_t length = std::strlen(text);
  if (length > static_cast<size_t>(DQProxy::kTextMax)) length = DQProxy::kTextMax;
  std::memcpy(copy, text, length);
  copy[length] = '\0';
  const char* scheme = std::strstr(copy, "://");
  *host = scheme ? scheme + 3 : copy;
  // The authority is measured before the '@' search, so an '@' in a path or query is not taken for
  // user information.
  const size_t authority = std::strcspn(*host, "/?#");
  // Scanning from the back finds the last '@', so a password may contain one: "u:p@q@host" leaves
  // "host".
  for (size_t i = authority; i > 0; --i) {
    if ((*host)[i - 1] == '@') {
      *host += i;
      break;
    }
  }
  if (**host == '[') {
    // The ']' counts only inside the authority. "[::1]:8080" gives 5, brackets included, so the
    // address's own colons do not end the host.
    const char* close = std::strchr(*host, ']');
    if (close && size_t(close - *host) < std::strcspn(*host, "/?#")) return size_t(close - *host) + 1;
  }
  return std::strcspn(*host, "/?#:");
}

}  // namespace

const char* const DQProxy::kPlaceholderUrl = "http://proxy-discovery.invalid/";

bool DQProxy::ExtractHostPortFromUrl(const char* text, char* host, long* port) {
  if (!text || !*text) return false;
  char copy[kTextMax + 1];
  const char* start;
  size_t n = HostSpan(text, copy, &start);
  // The caller's *port is left alone when there is no usable number, so it can hold a default:
  // "h:8080" stores 8080, while "h:70000" and "h:0" store nothing.
  if (start[n] == ':' && port) {
    // Digits up to the first other byte; only a real port number is taken.
    long value = 0;
    for (const char* p = start + n + 1; *p >= '0' && *p <= '9'; ++p) {
      value = value * 10 + (*p - '0');
      if (value > 65535) {
        value = 0;
        break;
      }
    }
    if (value > 0) *port = value;
  }
  if (host) {
    std::memcpy(host, start, n);
    host[n] = '\0';
  }
  return true;
}

bool DQProxy::ExtractHostFromUrl(const char* text, char* host) {
  return ExtractHostPortFromUrl(text, host, nullptr);
}

bool DQProxy::ExtractDomainFromUrl(const char* url, char* domain, bool* simple) {
  if (simple) *simple = false;
  if (!url || !*url) return false;
  char copy[kTextMax + 1];
  const char* start;
  size_t n = HostSpan(url, copy, &start);
  char host[kTextMax + 1];
  int dots = 0;
  bool digits = true;
  for (size_t i = 0; i < n; ++i) {
    char c = start[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    host[i] = c;
    if (c == '.') ++dots;
    else if (c < '0' || c > '9') digits = false;
  }
  host[n] = '\0';

  const char* result = host;
  if (digits) {
    // A numeric address: exactly four parts.
    if (dots != 3) return false;
  } else if (dots == 0) {
    if (simple) *simple = true;
  } else if (dots == 1) {
    // "example.com" passes because "com" is listed; "co.uk" fails because "uk" alone is not.
    if (!isTLD(std::strchr(host, '.') + 1)) return false;
  } else {
    // Keep the last three labels: a.b.c, with b.c or c a top-level domain.
    const char* three = host;
    // Drops leading labels until three remain: "a.b.example.com" has 3 dots, so one step leaves
    // "b.example.com". The dot count guarantees that each strchr here finds a dot.
    for (int extra = dots - 2; extra > 0; --extra) three = std::strchr(three, '.') + 1;
    const char* two = std::strchr(three, '.') + 1;
    const char* one = std::strchr(two, '.') + 1;
    if (isTLD(two)) result = three;
    else if (isTLD(one)) result = two;
    else return false;
  }
  if (domain) std::strcpy(domain, result);
  return true;
}

bool DQProxy::isTLD(const char* text) {
  if (!text) return false;
  if (std::strcmp(text, kPlaceholderHost) == 0) return true;
  size_t length = std::strlen(text);
  // A comma would let "com,net" match across two entries. The length limit keeps the text, two
  // commas and the terminator within the 68 bytes of entry.
  if (length == 0 || length > 64 || std::strchr(text, ',')) return false;
  char entry[68];
  entry[0] = ',';
  std::memcpy(entry + 1, text, length);
  entry[length + 1] = ',';
  entry[length + 2] = '\0';
  // The commas force a whole-entry match, so "om" is not found inside "com". The list is lower
  // case, and text must be too.
  return std::strstr(kTopLevelDomains, entry) != nullptr;
}
