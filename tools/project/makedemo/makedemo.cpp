// makedemo: writes the demo project (text, packed form, model and picture).
//   makedemo FOLDER --database NAME --extent WEST NORTH EAST SOUTH [--faulty] [--list]
//   makedemo --page PROJECT OUT --extent WEST NORTH EAST SOUTH
//   makedemo --probes
//   makedemo --vehicle
// --faulty writes the twin with the hostile records; --list prints the
// table's rows (section, name, what the row exercises) that were written.
#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <string>

#include "tools/mpt/cli/ToolMessages.h"
#include "tools/project/makedemo/MakeDemo.h"

namespace {

// Goes to standard output for --help and after the problem on standard error, so both show the
// same text.
constexpr const char* kUsage =
    "usage: makedemo FOLDER --database NAME --extent WEST NORTH EAST SOUTH [--faulty] [--list]\n"
    "  writes FOLDER/demo.ovh, its packed form demo.FLY, cube.x and marker.png;\n"
    "  NAME is the database as the project names it, the extent its corners\n"
    "  in project coordinates; --faulty writes demo-faulty.ovh and .FLY with\n"
    "  the hostile records; --list prints the rows written\n"
    "usage: makedemo --page PROJECT OUT --extent WEST NORTH EAST SOUTH\n"
    "  prints the page that shows PROJECT in the host and saves its views\n"
    "  as OUT-overhead.png, OUT-deleted.png, ...\n"
    "usage: makedemo --probes\n"
    "  prints the probe table, one line a probe:\n"
    "  NAME|VIEW|X|Y|HEIGHT|HEIGHT_W|ABSOLUTE|R G B|TOLERANCE|REACH|GONE (X, Y\n"
    "  fractions of the extent; HEIGHT metres plus HEIGHT_W of the extent's\n"
    "  width above the ground, or above 0 with ABSOLUTE 1; REACH 0 the pixel\n"
    "  itself, else a pixel within REACH of it; GONE 1 when deleting the\n"
    "  group Field takes the shape away)\n"
    "usage: makedemo --vehicle\n"
    "  prints the vehicle's route and speed: X0 Y0 X1 Y1 (fractions of the\n"
    "  extent) SPEED (of the extent's width a second) FRAME_SECONDS\n";

// Prints the problem and the usage on standard error and hands back the exit code, so that main
// can end with "return Usage(...)" and standard output carries nothing but results.
int Usage(const std::string& problem) {
  std::cerr << "makedemo: " << problem << "\n" << kUsage;
  return mpttool::kExitUsage;
}

// Takes the text only when strtod consumes all of it: "12.5" passes, "12m" stops at the m and
// fails, and an empty text converts nothing, so end stays at text. errno is cleared first because
// strtod sets it on a range error such as "1e999" but does not reset it; an older error would
// otherwise refuse a good number. On failure value may already be overwritten.
bool ReadNumber(const char* text, double& value) {
  char* end = nullptr;
  errno = 0;
  value = std::strtod(text, &end);
  return end != text && *end == 0 && errno == 0;
}

}  // namespace

// Reads the arguments first and picks the mode afterwards: a project given with --page prints the
// page, anything else writes the files.
int main(int argc, char** argv) {
  std::string folder, pageProject, pageOut;
  makedemo::tOptions options;
  bool haveExtent = false, list = false;
  // Arguments are handled from left to right. --help, --probes and --vehicle end the run where
  // they stand, so what follows them is not looked at, while a mistake before them is still
  // reported.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      std::cout << kUsage;
      return mpttool::kExitSuccess;
    }
    if (arg == "--probes") {
      // The colour bytes are cast to int because a stream prints an unsigned char as a character:
      // 65 would appear as "A".
      for (const makedemo::tFill& fill : makedemo::Fills())
        std::cout << fill.name << "|" << fill.view << "|" << fill.x << "|" << fill.y << "|" << fill.height << "|"
                  << fill.heightW << "|" << (fill.absolute ? 1 : 0) << "|"
                  << int(fill.rgb[0]) << " " << int(fill.rgb[1]) << " " << int(fill.rgb[2]) << "|" << fill.tolerance
                  << "|" << fill.reach << "|" << (fill.inDeletedGroup ? 1 : 0) << "\n";
      return mpttool::kExitSuccess;
    }
    if (arg == "--vehicle") {
      const makedemo::tVehicle& v = makedemo::kVehicle;
      std::cout << v.x0 << " " << v.y0 << " " << v.x1 << " " << v.y1 << " " << v.speed << " "
                << makedemo::kFrameSeconds << "\n";
      return mpttool::kExitSuccess;
    }
    if (arg == "--database") {
      // Checked before argv[++i]: as the last argument the option has i + 1 == argc, and
      // argv[argc] is a null pointer, from which no string may be built.
      if (i + 1 >= argc) return Usage("--database needs a value");
      options.database = argv[++i];
    } else if (arg == "--extent") {
      // The four numbers sit at i + 1 to i + 4: with argc 8 and the option at 3 the last one is at
      // 7 and passes, at 4 it would be at 8 and is refused.
      if (i + 4 >= argc) return Usage("--extent needs four numbers");
      // The order of the pointers is the order of the numbers on the command line. The loop
      // advances i itself, so negative coordinates such as -500 are consumed here and do not reach
      // the test for unknown options.
      double* corners[] = {&options.extent.west, &options.extent.north, &options.extent.east, &options.extent.south};
      for (double* corner : corners)
        if (!ReadNumber(argv[++i], *corner)) return Usage("--extent takes four numbers");
      // East must lie above west, but north and south need only differ, so y may rise or fall
      // southwards.
      if (options.extent.east <= options.extent.west || options.extent.north == options.extent.south)
        return Usage("the extent is empty");
      haveExtent = true;
    } else if (arg == "--page") {
      if (i + 2 >= argc) return Usage("--page needs a project and an output prefix");
      pageProject = argv[++i];
      pageOut = argv[++i];
    } else if (arg == "--faulty") {
      options.faulty = true;
    } else if (arg == "--list") {
      list = true;
    } else if (!arg.empty() && arg[0] == '-') {
      // Stands after the known options, so whatever still begins with a dash is refused, a lone
      // "-" included. A folder of such a name can be given as "./-name".
      return Usage("unknown option " + arg);
    } else if (folder.empty()) {
      folder = arg;
    } else {
      return Usage("one folder only");
    }
  }
  // Page mode comes first: a folder, --faulty or --list given along with it has no effect, and
  // neither folder nor database is required.
  if (!pageProject.empty()) {
    // tExtent has defaults of its own (0, 0, 1, -1), so a forgotten --extent would go unnoticed
    // without this flag.
    if (!haveExtent) return Usage("no extent given (--extent WEST NORTH EAST SOUTH)");
    std::cout << makedemo::PageText(pageProject, pageOut, options.extent);
    return mpttool::kExitSuccess;
  }
  if (folder.empty()) return Usage("no folder given");
  if (options.database.empty()) return Usage("no database given (--database NAME)");
  if (!haveExtent) return Usage("no extent given (--extent WEST NORTH EAST SOUTH)");
  std::string error;
  if (!makedemo::Write(folder, options, &error)) {
    std::cerr << "makedemo: " << error << "\n";
    return mpttool::kExitFailure;
  }
  if (list) {
    // Reached only after Write succeeded. Hostile rows are listed only with --faulty, and a row
    // with an empty name is shown as "(message)".
    for (const makedemo::tRow& row : makedemo::Table())
      if (!row.faulty || options.faulty)
        std::cout << "  " << row.section << "  " << (row.name[0] ? row.name : "(message)") << ": " << row.what
                  << "\n";
  }
  std::cout << "wrote " << folder << "/" << makedemo::BaseName(options) << ".ovh and .FLY\n";
  return mpttool::kExitSuccess;
}
