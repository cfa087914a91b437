/*
 * Turns the command line of the host into a tHostOptions and holds the texts that describe it.
 * Parsing is one pass from left to right that stops at the first word it cannot take, and the two
 * number readers check syntax and range before a value is stored. The help and usage texts are
 * plain literals, so the limits and defaults they quote do not follow the code and have to be
 * changed along with it.
 */
#include "host/program/HostOptions.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// A whole number filling the text, in [low, high].
bool ReadInt(const std::string& text, int low, int high, int* value) {
  // strtol reads an empty text as 0 and leaves end on the terminator, so without this test ""
  // would pass wherever 0 is in range.
  if (text.empty()) return false;
  // strtol sets errno on overflow but does not clear it on success, so a value left by an earlier
  // call would refuse a good number.
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  // The range is checked while v is still a long, so the cast below cannot cut it. A rest such as
  // the "px" in "640px" leaves end short of the terminator and is refused.
  if (errno != 0 || *end != 0 || v < low || v > high) return false;
  *value = static_cast<int>(v);
  return true;
}

// Two whole numbers separated by sep.
bool ReadPair(const std::string& text, char sep, int low, int high, int* a, int* b) {
  // The split is at the first sep: "640x480" gives 640 and 480, while "640x480x2" leaves "480x2"
  // for the second number, which fails. *a may already be written when the second number is
  // refused.
  const size_t at = text.find(sep);
  return at != std::string::npos && ReadInt(text.substr(0, at), low, high, a) &&
         ReadInt(text.substr(at + 1), low, high, b);
}

}  // namespace

const char* HostUsage() {
  return "usage: orvandel-host [--plugin LIB] (--page PAGE.js | --project FILE) [--size WxH] [--at X,Y]\n"
         "                     [--window offscreen|x11] [--idle-ms MS] [--timeout SECONDS] [--out VIEW.png]\n"
         "                     [--events FILE]\n"
         "exit codes: 0 done, 1 failed (a page error; a page or project that cannot be read or opened),\n"
         "            2 a command line it cannot take, 3 plug-in not loadable, 4 the --timeout passed,\n"
         "            130/143 ended by SIGINT/SIGTERM (in order, as a closed window ends it)\n";
}

// The defaults quoted here (640x480, 0,0, 120 seconds) repeat the initialisers of tHostOptions,
// and the bounds repeat kMaxHostSide and the checks in ParseHostOptions.
const char* HostHelp() {
  return "orvandel-host: the browser stand-in. It loads the plug-in file, gives it a window, runs a page\n"
         "script (or the built-in page of a project) against it and can save its view as PNG.\n"
         "\n"
         "  --plugin LIB        the plug-in file (default: libnporvandel.so beside this program)\n"
         "  --page PAGE.js      a page script; it reaches the plug-in as `plugin` and the host as `host`\n"
         "  --project FILE      open a project with the built-in page: load it, wait for a complete view\n"
         "                      (a frame at quality 100) and for its textures' one-second fade-in (on the\n"
         "                      plug-in's frame clock) to be over, save it with --out; a project file that\n"
         "                      cannot be opened ends the run at once with exit 1 and the reason\n"
         "  --size WxH          the plug-in area in pixels (default 640x480, each side 1 to 8192)\n"
         "  --at X,Y            the plug-in area's place in the browser window (default 0,0)\n"
         "  --window offscreen|x11\n"
         "                      offscreen (default) or an X11 window that stays open after the page\n"
         "                      ends, until it is closed or --timeout passes; a still view draws nothing\n"
         "                      until the window plays an event into the plug-in\n"
         "  --idle-ms MS        the interval of null events, 0 to 60000 (default 0: as fast as frames go)\n"
         "  --timeout SECONDS   the run's deadline (default 120), window or not: when it passes the host\n"
         "                      ends with exit 4 and says so, even while a call into the plug-in has not\n"
         "                      returned\n"
         "  --out VIEW.png      where the built-in page of --project saves the view\n"
         "  --events FILE       the page's events, one a line\n"
         "  --help, -h          this text\n"
         "\n"
         "The plug-in finds its resources (texts, navigation control pictures) in the folder\n"
         "`resources` beside the plug-in file, or in $ORVANDEL_RESOURCES when that is set.\n"
         "\n";
}

// Writes straight into *o as it goes, so after a false return the options before the bad one are
// already stored. An option given twice keeps its last value.
bool ParseHostOptions(int argc, const char* const* argv, tHostOptions* o, std::string* error) {
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--help" || option == "-h") {
      o->help = true;
      // Returns ahead of the page or project check at the end, so --help needs neither.
      return true;
    }
    if (option.rfind("--", 0) != 0) {
      *error = "unexpected argument " + option;
      return false;
    }
    // Every option from here on takes a value, so a last word such as "--foo" is reported as
    // lacking one before its name is looked at.
    if (i + 1 >= argc) {
      *error = option + " needs a value";
      return false;
    }
    // The next word is taken whatever it looks like: in "--page --help" the page is named
    // "--help".
    const std::string value = argv[++i];
    if (option == "--plugin") {
      o->plugin = value;
    } else if (option == "--page") {
      o->page = value;
    } else if (option == "--project") {
      o->project = value;
    } else if (option == "--size") {
      if (!ReadPair(value, 'x', 1, kMaxHostSide, &o->width, &o->height)) {
        *error = "--size takes WxH, each 1 to " + std::to_string(kMaxHostSide) + ", not " + value;
        return false;
      }
    } else if (option == "--at") {
      // The lower bound is 0 here, against 1 for --size, since the area may sit at the window's
      // corner but cannot be empty.
      if (!ReadPair(value, ',', 0, kMaxHostSide, &o->atX, &o->atY)) {
        *error = "--at takes X,Y, each 0 to " + std::to_string(kMaxHostSide) + ", not " + value;
        return false;
      }
    } else if (option == "--window") {
      if (value != "offscreen" && value != "x11") {
        *error = "--window takes offscreen or x11, not " + value;
        return false;
      }
      o->x11 = value == "x11";
    } else if (option == "--idle-ms") {
      if (!ReadInt(value, 0, 60000, &o->idleMs)) {
        *error = "--idle-ms takes 0 to 60000, not " + value;
        return false;
      }
    } else if (option == "--timeout") {
      char* end = nullptr;
      const double seconds = std::strtod(value.c_str(), &end);
      // Written as !(seconds > 0) so that "nan", which strtod accepts, is refused too; "inf" and
      // overflowing numbers fail the upper bound.
      if (value.empty() || *end != 0 || !(seconds > 0) || seconds > 86400) {
        *error = "--timeout takes seconds above 0, not " + value;
        return false;
      }
      o->timeoutSeconds = seconds;
    } else if (option == "--out") {
      o->out = value;
    } else if (option == "--events") {
      o->events = value;
    } else {
      *error = "unknown option " + option;
      return false;
    }
  }
  // The two sides are equal when both names are empty or both are given, so exactly one passes. An
  // empty value, as in --page "", counts as not given.
  if (o->page.empty() == o->project.empty()) {
    *error = o->page.empty() ? "give --page or --project" : "give --page or --project, not both";
    return false;
  }
  return true;
}
