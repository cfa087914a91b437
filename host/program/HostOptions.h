// The command line of orvandel-host: what it names and how it is read.
// Threads: any.
#pragma once

#include <string>

struct tHostOptions {
  std::string plugin;   // the plug-in file; empty: libnporvandel.so beside the program
  std::string page;     // a page script, or
  std::string project;  // a project opened by the built-in page
  int width = 640;
  int height = 480;
  int atX = 0;  // the plug-in area's place in the browser window
  int atY = 0;
  bool x11 = false;
  int idleMs = 0;  // the null events' interval; 0: as fast as frames allow
  double timeoutSeconds = 120;
  std::string out;     // the view saved at the end of the built-in page
  std::string events;  // the file of the page's events, one a line
  bool help = false;   // --help: print the usage and do nothing else
};

// The largest plug-in area side the host makes.
constexpr int kMaxHostSide = 8192;

// Reads argv into *options; false with the reason in *error when the line is
// not one the host takes. --help (or -h) anywhere sets options->help and
// ends the reading.
bool ParseHostOptions(int argc, const char* const* argv, tHostOptions* options, std::string* error);
// The usage text: the command line and the exit codes.
const char* HostUsage();
// What --help prints before the usage: what the host does and each option.
const char* HostHelp();
