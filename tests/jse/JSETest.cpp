/*
 * Exercises the script engine behind the JSE calls: the proxy auto-configuration helpers,
 * evaluation, calls of script functions, installed bodies, limits, threads and the extraction of a
 * body from text. The engine is shared by the whole process, so the fixture starts it before each
 * test and shuts it down afterwards. Results come back as text in a caller's buffer; Eval turns a
 * refusal into "<failed>", so one table can hold answers and failures alike. A function must be
 * defined by EvaluateScript or InstallFunction before CallFunction can reach it. Tests that change
 * the limits set them back to the defaults at their end.
 */
#include "jse/JSE.h"

#include <gtest/gtest.h>

#include <atomic>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

class JSETest : public ::testing::Test {
 protected:
  // A failed Init is fatal here, so the test body is skipped instead of running without an engine.
  void SetUp() override { ASSERT_TRUE(JSE::Init()); }
  void TearDown() override { JSE::Shut(); }

  // A call that succeeded without writing a result would come back as "untouched", which no test
  // expects, so it cannot pass for an answer.
  static std::string Eval(const std::string& script) {
    char out[4096] = "untouched";
    if (!JSE::EvaluateScript(script.c_str(), out, sizeof out)) return "<failed>";
    return out;
  }
};

// The expected value is the text of the result: booleans, numbers and null are compared as the
// script would spell them.
struct HelperCase {
  const char* expression;
  const char* expected;
};

// The auto-configuration helpers every script may call, one case a line.
TEST_F(JSETest, PacHelperFunctionsAnswerAsDocumented) {
  const HelperCase cases[] = {
      {"isPlainHostName('www')", "true"},
      {"isPlainHostName('www.example.com')", "false"},
      {"dnsDomainIs('www.example.com', '.example.com')", "true"},
      {"dnsDomainIs('www', '.example.com')", "false"},
      {"dnsDomainIs('example.com', 'www.example.com')", "false"},
      {"localHostOrDomainIs('www.example.com', 'www.example.com')", "true"},
      {"localHostOrDomainIs('www', 'www.example.com')", "true"},
      {"localHostOrDomainIs('www.other.com', 'www.example.com')", "false"},
      {"localHostOrDomainIs('ww', 'www.example.com')", "false"},
      {"isResolvable('www.example.com')", "false"},
      {"isInNet('10.1.2.3', '10.0.0.0', '255.0.0.0')", "true"},
      {"isInNet('11.1.2.3', '10.0.0.0', '255.0.0.0')", "false"},
      {"isInNet('192.168.1.77', '192.168.1.0', '255.255.255.0')", "true"},
      {"isInNet('10.1.2.300', '10.0.0.0', '255.0.0.0')", "false"},
      {"isInNet('host.example.com', '10.0.0.0', '255.0.0.0')", "false"},
      {"convert_addr('1.2.3.4')", "16909060"},
      {"convert_addr('255.255.255.255')", "-1"},
      {"convert_addr('300.0.0.1')", "738197505"},  // each part masked to 8 bits
      {"dnsResolve('www.example.com')", "null"},
      {"dnsResolve('localhost')", "null"},
      {"dnsResolve('10.1.2.3')", "10.1.2.3"},  // an address needs no resolution
      {"dnsResolve('10.1.2.256')", "null"},
      {"dnsResolve('1.2.3')", "null"},
      {"isResolvable('192.168.0.1')", "true"},
      {"isInNet(dnsResolve('192.168.1.77'), '192.168.0.0', '255.255.0.0')", "true"},
      {"weekdayRange('SUN', 'SAT')", "true"},
      {"weekdayRange('SUN', 'SAT', 'GMT')", "true"},
      {"weekdayRange('SAT', 'FRI')", "true"},  // wraps past Saturday: every day
      {"weekdayRange('XYZ')", "false"},
      {"weekdayRange('MON', 'XYZ')", "false"},
      {"[0,1,2,3,4,5,6].filter(function (d) { return weekdayRange(['SUN','MON','TUE','WED','THU','FRI','SAT'][d]); })"
       ".join() == String(new Date().getDay())",
       "true"},
      {"weekdayRange(['SUN','MON','TUE','WED','THU','FRI','SAT'][new Date().getUTCDay()], 'GMT')", "true"},
      {"timeRange(0, 23)", "true"},
      {"timeRange(0, 23, 'GMT')", "true"},
      {"timeRange(new Date().getHours())", "true"},
      {"timeRange(new Date().getUTCHours(), 'GMT')", "true"},
      {"timeRange(0, 0, 23, 59)", "true"},
      {"timeRange(0, 0, 0, 23, 59, 59, 'GMT')", "true"},
      {"timeRange(12, 0, 11, 59)", "true"},  // wraps past midnight: the whole day
      {"timeRange(1, 2, 3)", "<failed>"},
      {"alert('tracing'); 'after'", "after"},
      {"myIpAddress()", "127.0.0.1"},
      {"dnsDomainLevels('www')", "0"},
      {"dnsDomainLevels('www.example.co.uk')", "3"},
      {"shExpMatch('http://home.example.com/a.html', '*.example.com/*')", "true"},
      {"shExpMatch('http://homexexample.com/', '*.example.com/*')", "false"},
      {"shExpMatch('abc', 'a?c')", "true"},
      {"shExpMatch('abbc', 'a?c')", "false"},
      {"shExpMatch('xabc', 'abc')", "false"},  // the whole text must match
      {"shExpMatch('abc', 'a[bx]c')", "true"},  // other characters keep their meaning
      {"shExpMatch('abc', 'a(c')", "<failed>"},  // a broken pattern throws
  };
  // All cases share one engine, so the ones after a "<failed>" also show that a throwing helper
  // leaves it usable.
  for (const HelperCase& c : cases) EXPECT_EQ(Eval(c.expression), c.expected) << c.expression;
}

// Every engine after the first loads the helpers in the form the first one
// compiled: they answer as the compiled ones did, with the names of their
// arguments, and what a script did to them in one engine is gone in the next.
TEST_F(JSETest, RestartedEnginesHaveTheHelpersAsNew) {
  // Nothing here depends on the clock: the weekday and time ranges span everything, so answers
  // taken at different moments can be compared. The last line reads the functions' length, their
  // number of declared parameters, which would reveal a lost parameter list even where the answers
  // agree.
  const char* const expressions[] = {
      "isPlainHostName('www') + ' ' + isPlainHostName('a.b')",
      "dnsDomainIs('www.example.com', '.example.com')",
      "localHostOrDomainIs('www', 'www.example.com')",
      "isResolvable('192.168.0.1') + ' ' + isResolvable('host')",
      "isInNet('10.1.2.3', '10.0.0.0', '255.0.0.0')",
      "convert_addr('1.2.3.4')",
      "dnsResolve('10.1.2.3') + ' ' + myIpAddress()",
      "dnsDomainLevels('a.b.c')",
      "shExpMatch('http://a.example.com/x', 'http://*.example.com/*') + ' ' + shExpMatch('ab', 'a?c')",
      "weekdayRange('SUN', 'SAT') + ' ' + timeRange(0, 0, 0, 23, 59, 59)",
      "typeof alert + ' ' + isInNet.length + ' ' + timeRange.length",
  };
  // The answers of the engine started by SetUp are the reference for the restarted ones.
  std::vector<std::string> first;
  for (const char* e : expressions) first.push_back(Eval(e));
  // Without one known answer the comparison below would also pass if every expression failed in
  // every engine.
  EXPECT_EQ(first[4], "true");
  for (int engine = 1; engine <= 2; ++engine) {
    // Three kinds of change: a helper replaced, a property added to one, and a global deleted. The
    // second round makes them in an engine that was itself restarted.
    Eval("isInNet = function () { return 'replaced'; }; dnsDomainIs.extra = 1; delete this.shExpMatch;");
    ASSERT_TRUE(JSE::Restart());
    for (size_t i = 0; i < std::size(expressions); ++i)
      EXPECT_EQ(Eval(expressions[i]), first[i]) << "engine " << engine << ": " << expressions[i];
    // The added property would not alter what dnsDomainIs answers, so it is looked for separately.
    EXPECT_EQ(Eval("typeof dnsDomainIs.extra"), "undefined");
  }
}

TEST_F(JSETest, WholeScriptIsEvaluatedAndItsFunctionsCalled) {
  // A script with a helper of its own and a global variable beside its
  // FindProxyForURL: everything it defines exists for the call.
  const char* script =
      "var kProxy = 'PROXY 10.0.0.1:3128';\n"
      "function inside(host) { return dnsDomainIs(host, '.corp.example'); }\n"
      "function FindProxyForURL(url, host) {\n"
      "  return inside(host) ? 'DIRECT' : kProxy;\n"
      "}\n";
  // A null buffer of size 0 runs the script only for what it defines.
  ASSERT_TRUE(JSE::EvaluateScript(script, nullptr, 0));
  char out[256];
  // This host ends in '.corp.example', so inside() is true and the answer is DIRECT; the host in b
  // does not, and gets the value of the global kProxy.
  const char* a[] = {"http://www.corp.example/", "www.corp.example"};
  ASSERT_TRUE(JSE::CallFunction("FindProxyForURL", 2, a, out, sizeof out));
  EXPECT_STREQ(out, "DIRECT");
  const char* b[] = {"http://www.example.com/", "www.example.com"};
  ASSERT_TRUE(JSE::CallFunction("FindProxyForURL", 2, b, out, sizeof out));
  EXPECT_STREQ(out, "PROXY 10.0.0.1:3128");
}

TEST_F(JSETest, CallFunctionRefusesWhatItCannotCall) {
  ASSERT_TRUE(JSE::EvaluateScript("function two(a, b) { return a + '|' + b; }", nullptr, 0));
  const char* args[] = {"x", "y"};
  // The refused calls up to the check of "keep" must leave the buffer as it was.
  char out[8] = "keep";
  EXPECT_FALSE(JSE::CallFunction("missing", 2, args, out, sizeof out));
  // The count must equal the number of declared parameters: two takes a and b, so both 1 and 3 are
  // refused.
  EXPECT_FALSE(JSE::CallFunction("two", 1, args, out, sizeof out));
  EXPECT_FALSE(JSE::CallFunction("two", 3, args, out, sizeof out));
  EXPECT_FALSE(JSE::CallFunction(nullptr, 2, args, out, sizeof out));
  EXPECT_FALSE(JSE::CallFunction("two", 2, nullptr, out, sizeof out));
  EXPECT_STREQ(out, "keep");
  ASSERT_TRUE(JSE::EvaluateScript("var notAFunction = 5;", nullptr, 0));
  EXPECT_FALSE(JSE::CallFunction("notAFunction", 2, args, out, sizeof out));
  ASSERT_TRUE(JSE::EvaluateScript("function thrower(a, b) { throw new Error('no'); }", nullptr, 0));
  EXPECT_FALSE(JSE::CallFunction("thrower", 2, args, out, sizeof out));

  // The result is cut to the buffer and always terminated.
  char small[3];
  // The full result is "x|y"; three bytes hold two characters and the terminator.
  ASSERT_TRUE(JSE::CallFunction("two", 2, args, small, sizeof small));
  EXPECT_STREQ(small, "x|");
  // Without a buffer the call still runs and succeeds, and its result is dropped.
  EXPECT_TRUE(JSE::CallFunction("two", 2, args, nullptr, 0));
}

TEST_F(JSETest, InstallFunctionCompilesBodiesAndRejectsBrokenOnes) {
  const char* names[] = {"url", "host"};
  // The body ends in a line comment, which would swallow a closing brace put on the same line.
  ASSERT_TRUE(JSE::InstallFunction("FindProxyForURL", 2, names, "return 'PROXY ' + host; // trailing comment"));
  char out[64];
  const char* args[] = {"http://a/", "a"};
  ASSERT_TRUE(JSE::CallFunction("FindProxyForURL", 2, args, out, sizeof out));
  EXPECT_STREQ(out, "PROXY a");

  EXPECT_FALSE(JSE::InstallFunction("broken", 2, names, "return (;"));
  // A body cannot close the function early and add code of its own: what
  // follows the first function is never compiled.
  JSE::InstallFunction("escape", 2, names, "} function injected() {");
  // The function name and the parameter names must be plain names: parentheses in either would
  // change the shape of the function being built.
  EXPECT_FALSE(JSE::InstallFunction("bad name()", 2, names, "return 1;"));
  const char* badNames[] = {"a", "b); evil(c"};
  EXPECT_FALSE(JSE::InstallFunction("f", 2, badNames, "return 1;"));
  EXPECT_FALSE(JSE::InstallFunction(nullptr, 2, names, "return 1;"));
  EXPECT_FALSE(JSE::InstallFunction("f", 2, nullptr, "return 1;"));
  EXPECT_FALSE(JSE::InstallFunction("f", 2, names, nullptr));
  // typeof gives "undefined" for a name that was never declared, where reading the name would
  // throw. The return value of the "escape" install is left open; what counts is that injected
  // does not exist.
  EXPECT_EQ(Eval("typeof injected"), "undefined");
}

TEST_F(JSETest, InstallFunctionNeedsARunningEngine) {
  // Undoes SetUp, because InstallFunction, unlike evaluation, does not start an engine. The Eval
  // below starts one again, which TearDown then shuts.
  JSE::Shut();
  const char* names[] = {"a"};
  EXPECT_FALSE(JSE::InstallFunction("f", 1, names, "return a;"));
  // Calls and evaluations start the engine themselves, helpers included.
  EXPECT_EQ(Eval("myIpAddress()"), "127.0.0.1");
}

TEST_F(JSETest, MalformedScriptFailsCleanly) {
  EXPECT_EQ(Eval("function FindProxyForURL(url, host) { return 'DIRECT'"), "<failed>");
  // The bytes 0xff and 0xfe never occur in valid UTF-8, so this covers text that is badly encoded
  // as well as meaningless.
  EXPECT_EQ(Eval("\x01\xff\xfe garbage"), "<failed>");
  // Any thrown value counts as a failure, here a plain string and not an Error object.
  EXPECT_EQ(Eval("throw 'up';"), "<failed>");
  // The engine goes on working.
  EXPECT_EQ(Eval("1 + 2"), "3");
}

TEST_F(JSETest, LoopingScriptsAreStoppedByTheTimeOut) {
  JSELimits limits;
  limits.timeoutMs = 100;
  // The new limit applies to the engine already running, without a restart.
  JSE::SetLimits(limits);
  EXPECT_EQ(Eval("for (;;) {}"), "<failed>");
  // A script cannot catch the time-out and go on looping.
  EXPECT_EQ(Eval("for (;;) { try { for (;;) {} } catch (e) {} }"), "<failed>");

  // Defining the function finishes at once; the loop starts only in CallFunction, so the call
  // itself must be timed.
  ASSERT_TRUE(JSE::EvaluateScript("function FindProxyForURL(url, host) { while (true) {} }", nullptr, 0));
  const char* args[] = {"http://a/", "a"};
  char out[64];
  EXPECT_FALSE(JSE::CallFunction("FindProxyForURL", 2, args, out, sizeof out));
  // A result whose conversion to text loops is stopped too.
  ASSERT_TRUE(JSE::EvaluateScript(
      "function sly(url, host) { return { toString: function () { for (;;) {} } }; }", nullptr, 0));
  // sly returns immediately, and the loop begins when its object is turned into text for the
  // buffer.
  EXPECT_FALSE(JSE::CallFunction("sly", 2, args, out, sizeof out));

  // Later calls get their own time.
  EXPECT_EQ(Eval("var n = 0; for (var i = 0; i < 1000; ++i) n += i; n"), "499500");
  // Puts the default time-out back.
  JSE::SetLimits(JSELimits());
}

TEST_F(JSETest, GreedyScriptsHitTheHeapLimit) {
  // Doubling asks for ever larger single strings, 2^30 characters after 30 rounds, while the next
  // script exhausts memory with many small objects.
  EXPECT_EQ(Eval("var s = 'x'; for (;;) s = s + s;"), "<failed>");
  EXPECT_EQ(Eval("var a = []; for (;;) a.push({k: a.length});"), "<failed>");
  // A catastrophic regular expression ends at the step limit.
  JSELimits limits;
  // Each 'a' can match either branch of (a|a), so n letters before the final 'b' give 2^n ways to
  // try; twenty letters already make over a million, far beyond 100000 steps.
  limits.regexpStepLimit = 100000;
  JSE::SetLimits(limits);
  EXPECT_EQ(Eval("/^(a|a)*$/.test('aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab')"), "<failed>");
  // An ordinary match finishes under the same limit.
  EXPECT_EQ(Eval("/^(a|b)*c$/.test('ababababc')"), "true");
  JSE::SetLimits(JSELimits());
  EXPECT_EQ(Eval("'still ' + 'working'"), "still working");
}

TEST_F(JSETest, CallsFromManyThreadsRunOneAfterTheOther) {
  ASSERT_TRUE(JSE::EvaluateScript(
      "var calls = 0;\n"
      "function FindProxyForURL(url, host) { calls++; return 'PROXY ' + host + ':80'; }",
      nullptr, 0));
  constexpr int kThreads = 6;
  constexpr int kCalls = 200;
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &wrong] {
      std::string host = "h" + std::to_string(t);
      // url and host must outlive the loop, since args holds only pointers into them.
      std::string url = "http://" + host + "/";
      const char* args[] = {url.c_str(), host.c_str()};
      for (int i = 0; i < kCalls; ++i) {
        char out[64];
        // Each thread uses its own host, so an answer built from another thread's arguments counts
        // as wrong.
        if (!JSE::CallFunction("FindProxyForURL", 2, args, out, sizeof out) ||
            std::string(out) != "PROXY " + host + ":80")
          ++wrong;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(wrong.load(), 0);
  // calls++ reads and then writes, so two calls running at once could lose a count; 6 * 200 = 1200
  // shows that none overlapped.
  EXPECT_EQ(Eval("calls"), std::to_string(kThreads * kCalls));
}

// body is null where found is false, and the buffer must then be unchanged.
struct BodyCase {
  const char* script;
  const char* name;
  bool found;
  const char* body;
};

// Runs without the fixture, as extraction works on the text alone.
TEST(JSEExtractFunctionBody, FindsTheBracedBodyOfTheFirstMention) {
  // The body runs from the first brace after the name to the one that brings the depth back to
  // zero. In "return '}'" the quoted brace does that, so the body stops just before it.
  const BodyCase cases[] = {
      {"function FindProxyForURL(url, host) { return 'DIRECT'; }", "FindProxyForURL", true,
       " return 'DIRECT'; "},
      {"function F(u,h){if(a){b();}else{c();}}", "F", true, "if(a){b();}else{c();}"},
      {"function F(u,h){}", "F", true, ""},
      // The first mention counts, also in a comment.
      {"// F is below\nfunction F(u,h){x}", "F", true, "x"},
      // Braces in strings are counted like any other.
      {"function F(u,h){ return '}'; }", "F", true, " return '"},
      {"function F(u,h){ if (x) {", "F", false, nullptr},
      {"function G(u,h){}", "F", false, nullptr},
      {"F without braces", "F", false, nullptr},
      {"", "F", false, nullptr},
      {"function F(){}", "", false, nullptr},
  };
  for (const BodyCase& c : cases) {
    char out[128] = "untouched";
    EXPECT_EQ(JSE::ExtractFunctionBody(c.script, c.name, out, sizeof out), c.found) << c.script;
    if (c.found) EXPECT_STREQ(out, c.body) << c.script;
    else EXPECT_STREQ(out, "untouched") << c.script;
  }
  EXPECT_FALSE(JSE::ExtractFunctionBody(nullptr, "F", nullptr, 0));
  EXPECT_FALSE(JSE::ExtractFunctionBody("function F(){}", nullptr, nullptr, 0));

  // A body that does not fit leaves the buffer alone but counts as found.
  char small[4] = "old";
  // The body " abcd " needs seven bytes with its terminator. Unlike a call's result, it is not cut
  // to fit.
  EXPECT_TRUE(JSE::ExtractFunctionBody("function F(){ abcd }", "F", small, sizeof small));
  EXPECT_STREQ(small, "old");
}

}  // namespace
