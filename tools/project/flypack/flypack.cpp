// flypack: packs a project text into the packed ".FLY" form.
//   flypack TEXT -o FILE.FLY [--offset N] [--format N] [--plain-length N]
// The last three options write the given values into the header in place of
// the right ones (the block stays right after the header), to make broken
// files for tests.
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "tools/mpt/cli/ToolMessages.h"
#include "tools/project/flypack/FlyPack.h"

namespace {

// Turns one text file into a packed file in a single run of main, with flypack::Pack doing the
// compression. The arguments are walked twice: first for help and --raw, then for the options and
// the input name, whose accepted ranges depend on --raw. The input is then read whole into memory,
// packed there and written out. Each failure prints to stderr and returns at once, so the output
// file is not opened until packing has succeeded.
constexpr const char* kUsage =
    "usage: flypack TEXT -o FILE.FLY [--offset N] [--format N] [--plain-length N] [--raw]\n"
    "  packs the project text TEXT into FILE.FLY (zlib, format 1, block at 8);\n"
    "  --offset, --format and --plain-length write other header values (to make broken files\n"
    "  for tests): an offset and a length count bytes, 0 to 2147483647; --raw lets them be\n"
    "  any 32-bit value, negative ones too\n"
    "exit codes: 0 written, 1 a file cannot be read or written, 2 a bad option\n";

// Returns the exit code rather than exiting, so main can end with "return Usage(...)".
int Usage(const std::string& problem) {
  std::cerr << "flypack: " << problem << "\n" << kUsage;
  return mpttool::kExitUsage;
}

// strtoll stops at the first character it cannot use, so three checks are needed: end == text
// means no digits, a nonzero *end means trailing text ("12x"), and errno reports overflow of long
// long. value is overwritten even when the result is false.
bool ReadNumber(const char* text, long long low, long long high, long long& value) {
  char* end = nullptr;
  errno = 0;
  value = std::strtoll(text, &end, 10);
  return end != text && *end == 0 && errno == 0 && value >= low && value <= high;
}

}  // namespace

int main(int argc, char** argv) {
  std::string input, output;
  flypack::tOptions options;
  // A negative offset or length is no file's: written only when asked for.
  bool raw = false;
  // --raw may follow the numbers it affects, as in "--offset -5 --raw", so it must be known before
  // any number is checked.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      std::cout << kUsage;
      return mpttool::kExitSuccess;
    }
    if (arg == "--raw") raw = true;
  }
  const long long lowest = raw ? INT32_MIN : 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--raw") continue;
    const bool valued = arg == "-o" || arg == "--offset" || arg == "--format" || arg == "--plain-length";
    // Checked before any branch runs, so each argv[++i] below stays within the arguments.
    if (valued && i + 1 >= argc) return Usage(arg + " needs a value");
    long long number = 0;
    if (arg == "-o") {
      output = argv[++i];
    } else if (arg == "--offset") {
      // The ++i happens in the condition, so argv[i] in the message is already the rejected value.
      if (!ReadNumber(argv[++i], lowest, INT32_MAX, number))
        return Usage(raw ? "--offset takes a 32-bit number"
                         : std::string("--offset takes a 32-bit number of bytes from the file's start, 0 to "
                                       "2147483647, not ") + argv[i] + " (--raw writes any 32-bit value)");
      options.offset = static_cast<int32_t>(number);
    } else if (arg == "--format") {
      if (!ReadNumber(argv[++i], 0, 255, number)) return Usage("--format takes a number from 0 to 255");
      options.format = static_cast<int>(number);
    } else if (arg == "--plain-length") {
      // With --raw the range spans signed and unsigned 32-bit values: both -1 and 4294967295 pass,
      // which is why the field has 64 bits.
      if (!ReadNumber(argv[++i], lowest, raw ? UINT32_MAX : INT32_MAX, number))
        return Usage(raw ? "--plain-length takes a 32-bit number"
                         : std::string("--plain-length takes a 32-bit number of bytes, 0 to 2147483647, not ") +
                               argv[i] + " (--raw writes any 32-bit value)");
      options.plainLength = number;
    } else if (!arg.empty() && arg[0] == '-') {
      return Usage("unknown option " + arg);
    } else if (input.empty()) {
      input = arg;
    } else {
      return Usage("one text file only");
    }
  }
  if (input.empty()) return Usage("no text file given");
  if (output.empty()) return Usage("no output file given (-o FILE.FLY)");

  const std::string problem = mpttool::FileProblem(input, mpttool::Emptiness::kAllowed);
  if (!problem.empty()) {
    std::cerr << "flypack: cannot open " << input << ": " << problem << "\n";
    return mpttool::kExitFailure;
  }
  std::ifstream in(input, std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string packed;
  if (!flypack::Pack(text, options, packed)) {
    std::cerr << "flypack: cannot compress " << input << "\n";
    return mpttool::kExitFailure;
  }
  std::ofstream out(output, std::ios::binary | std::ios::trunc);
  out.write(packed.data(), static_cast<std::streamsize>(packed.size()));
  // Closing flushes the buffered bytes, so a late write error, such as a full disk, shows in the
  // stream state only after this call.
  out.close();
  if (!out) {
    std::cerr << "flypack: cannot write " << output << "\n";
    return mpttool::kExitFailure;
  }
  return mpttool::kExitSuccess;
}
