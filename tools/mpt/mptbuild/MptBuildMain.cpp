// mptbuild: makes a terrain database from an image and a height grid.
//   mptbuild IMAGE -o OUT.mpt [--heights HEIGHTS.png]
//            [--globe WEST SOUTH EAST NORTH | --flat WIDTH_M HEIGHT_M | --extent X1 Y1 X2 Y2]
//            [--units Meters|LatLong] [--levels N] [--quality Q] [--coordsys FILE]
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/mpt/cli/ToolMessages.h"
#include "tools/mpt/mptbuild/DatabaseBuilder.h"
#include "wximpl/com/Guid.h"

namespace {

const char* kUsage =
    "usage: mptbuild IMAGE -o OUT.mpt [--heights HEIGHTS.png] [--globe WEST SOUTH EAST NORTH | --flat WIDTH_M "
    "HEIGHT_M | --extent X1 Y1 X2 Y2] [--units Meters|LatLong] [--levels N] [--quality Q] [--coordsys FILE]\n"
    "  IMAGE      a PNG or JPEG image\n"
    "  --heights  a 16-bit grey PNG of heights in metres (none: flat at 0 m)\n"
    "  --globe    a globe database in degrees, the image spanning the given extent\n"
    "  --flat     a flat database in metres (default: one metre per image pixel), corners (0, 0) at the top\n"
    "             left and (WIDTH_M, -HEIGHT_M) at the bottom right\n"
    "  --extent   a flat database whose corners are written as given: the image's top left at (X1, Y1), its\n"
    "             bottom right at (X2, Y2); X1 > X2 or Y1 > Y2 runs that axis backwards (mirrors the map)\n"
    "  --units    a flat database's units: Meters (default) or LatLong, a flat lat-long map whose positions\n"
    "             (and so its --extent) are scaled lat-long metres, degrees x 40000000 / 360\n"
    "  --levels   number of levels (default: enough for the image's resolution)\n"
    "  --quality  colour quality 1 to 100 (default 89)\n"
    "  --coordsys a text file whose text becomes the database's coordinate system (header key GeoCoordSys)\n";

// A failure of the work: exit 1.
int Fail(const std::string& message) {
  std::fprintf(stderr, "mptbuild: %s\n", message.c_str());
  return mpttool::kExitFailure;
}

// Bad arguments: exit 2.
int Usage(const std::string& message) {
  std::fprintf(stderr, "mptbuild: %s\n", message.c_str());
  return mpttool::kExitUsage;
}

// Succeeds only when strtod uses up the whole text: "12.5" passes, "12m" stops at the m and fails.
// strtod also accepts "inf" and "nan", so callers must check the range themselves.
bool Number(const char* text, double* value) {
  if (text == nullptr || *text == '\0') return false;
  char* end = nullptr;
  // strtod sets errno on a range error but never clears it, so a stale value would reject a good
  // number.
  errno = 0;
  *value = std::strtod(text, &end);
  return errno == 0 && end != text && *end == '\0';
}

// The whole text of a file; false when it cannot be read.
bool ReadText(const std::string& path, std::string* text) {
  // Binary mode keeps the file's line ends as they are.
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Goes through Number, so "3.0" and "1e1" are accepted as 3 and 10, while "2.5" fails because it
// differs from int(2.5) = 2. On failure *value is left alone.
bool Integer(const char* text, int* value) {
  double d = 0;
  if (!Number(text, &d) || d != double(int(d))) return false;
  *value = int(d);
  return true;
}

}  // namespace

// Runs in four stages: parse the arguments, check them together, load the inputs, then build and
// report. Bad arguments leave through Usage and failed work through Fail, so scripts can tell the
// two apart by exit code.
int main(int argc, char** argv) {
  std::string image, out, heights, coordSys;
  mpt::tBuildOptions options;
  bool placed = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // True when n more arguments follow argv[i]. It only counts them: "-o --levels" takes
    // "--levels" as the file name.
    auto need = [&](int n) { return i + n < argc; };
    if (a == "-h" || a == "--help") {
      std::fputs(kUsage, stdout);
      return mpttool::kExitSuccess;
    } else if (a == "-o") {
      if (!need(1)) return Usage("-o needs a file name");
      out = argv[++i];
    } else if (a == "--heights") {
      if (!need(1)) return Usage("--heights needs a file name");
      heights = argv[++i];
    } else if (a == "--globe" || a == "--flat" || a == "--extent") {
      // The three options fill different fields of one placement, so a second one would leave a
      // mixture of both.
      if (placed) return Usage("give one of --globe, --flat and --extent, once");
      placed = true;
      options.placement.globe = a == "--globe";
      if (a == "--extent") {
        double v[4];
        // Values are taken by position here, so a negative one such as -180 never reaches the
        // unknown-option test below.
        if (!need(4) || !Number(argv[i + 1], &v[0]) || !Number(argv[i + 2], &v[1]) || !Number(argv[i + 3], &v[2]) ||
            !Number(argv[i + 4], &v[3]))
          return Usage("--extent needs X1 Y1 X2 Y2");
        options.placement.extent = true;
        options.placement.x1 = v[0];
        options.placement.y1 = v[1];
        options.placement.x2 = v[2];
        options.placement.y2 = v[3];
        // Moves to the last of the four values; the loop's own ++i then steps past it.
        i += 4;
      } else if (options.placement.globe) {
        double v[4];
        if (!need(4) || !Number(argv[i + 1], &v[0]) || !Number(argv[i + 2], &v[1]) || !Number(argv[i + 3], &v[2]) ||
            !Number(argv[i + 4], &v[3]))
          return Usage("--globe needs WEST SOUTH EAST NORTH in degrees");
        options.placement.west = v[0];
        options.placement.south = v[1];
        options.placement.east = v[2];
        options.placement.north = v[3];
        i += 4;
      } else {
        double w, h;
        // Written as !(w > 0) so that NaN is refused too. Zero must not get through, because a
        // widthM of 0 means one metre per image pixel to ComputeLayout.
        if (!need(2) || !Number(argv[i + 1], &w) || !Number(argv[i + 2], &h) || !(w > 0) || !(h > 0))
          return Usage("--flat needs a positive WIDTH_M and HEIGHT_M");
        options.placement.widthM = w;
        options.placement.heightM = h;
        i += 2;
      }
    } else if (a == "--units") {
      if (!need(1)) return Usage("--units needs Meters or LatLong");
      options.placement.units = argv[++i];
      // An empty units text in the placement stands for Meters, so an empty argument would
      // otherwise pass unnoticed.
      if (options.placement.units.empty()) return Usage("--units needs Meters or LatLong");
    } else if (a == "--coordsys") {
      if (!need(1) || *argv[i + 1] == '\0') return Usage("--coordsys needs a file name");
      coordSys = argv[++i];
    } else if (a == "--levels") {
      // 0 is refused here because in the placement it means that the number of levels is worked
      // out from the image's resolution.
      if (!need(1) || !Integer(argv[i + 1], &options.placement.levels) || options.placement.levels < 1 ||
          options.placement.levels > mpt::kMaxLevels)
        return Usage("--levels needs a number from 1 to " + std::to_string(mpt::kMaxLevels));
      ++i;
    } else if (a == "--quality") {
      if (!need(1) || !Integer(argv[i + 1], &options.quality) || options.quality < 1 || options.quality > 100)
        return Usage("--quality needs a number from 1 to 100");
      ++i;
    } else if (!a.empty() && a[0] == '-') {
      // Every argument that starts with a dash and matched no option ends here, so an image whose
      // name starts with one has to be given with a path, as in ./-a.png.
      return Usage("unknown option " + a + "\n" + kUsage);
    } else if (image.empty()) {
      image = a;
    } else {
      return Usage("more than one image given (" + image + ", " + a + ")");
    }
  }
  // These checks wait until the loop is done because options and the image may come in any order,
  // such as --units before --globe.
  if (image.empty() || out.empty()) return Usage(std::string("an image and -o OUT.mpt are needed\n") + kUsage);
  if (options.placement.globe && !options.placement.units.empty())
    return Usage("--units is for flat databases (a globe is in LatLongGlobe)");
  // Reports a bad extent as a usage error before any file is touched. ComputeLayout repeats this
  // check for a globe and for --extent but not for --flat, whose limit of 10,000,000 metres per
  // side is tested here.
  const std::string badExtent = mpt::ExtentProblem(options.placement);
  if (!badExtent.empty()) return Usage(badExtent);

  std::string error;
  mpt::CRgbImage rgb;
  // Tests all inputs before the first is loaded, so a mistyped heights name shows up without
  // waiting for the image to be decoded. An empty name is an option that was not given.
  for (const std::string& input : {image, heights, coordSys}) {
    if (input.empty()) continue;
    const std::string problem = mpttool::FileProblem(input);
    if (!problem.empty()) return Fail("cannot open " + input + ": " + problem);
  }
  // Also comes before loading, so an output path that cannot be written costs no decoding time.
  const std::string unwritable = mpttool::CannotWrite({out});
  if (!unwritable.empty()) return Fail(unwritable);
  if (!mpt::LoadImageFile(image, &rgb, &error)) return Fail(error);
  // The local coordSys is the file's path, while options.coordSys receives its text. An empty file
  // leaves that text empty, which means no GeoCoordSys key.
  if (!coordSys.empty() && !ReadText(coordSys, &options.coordSys)) return Fail("cannot read " + coordSys);
  mpt::CHeightGrid grid;
  if (!heights.empty() && !mpt::LoadHeightGrid(heights, &grid, &error)) return Fail(error);

  mpt::tBuildReport r;
  // A null grid stands for flat ground at 0 m; an empty CHeightGrid is not passed in its place.
  if (mpt::BuildDatabase(rgb, heights.empty() ? nullptr : &grid, options, out, &r, &error) != 0) return Fail(error);

  const mpt::tGridLayout& g = r.layout;
  std::printf("wrote %s: %lld bytes\n", out.c_str(), r.fileBytes);
  std::printf("  image %s: %dx%d pixels%s%s\n", image.c_str(), rgb.width, rgb.height, heights.empty() ? "" : ", heights ",
              heights.c_str());
  // x1 and y1 are exclusive, hence the - 1: a flat map 512 pixels wide prints 0..511.
  std::printf("  %s database, %d levels, %.10g %s per pixel (data pixels %d..%d x %d..%d of the finest level)\n",
              g.Units(), g.levels, g.mpp, g.Degrees() ? "degrees" : "metres", g.x0, g.x1 - 1, g.y0, g.y1 - 1);
  std::printf("  corners (%.10g, %.10g) to (%.10g, %.10g)\n", g.geoX1, g.geoY1, g.geoX2, g.geoY2);
  std::printf("  %d blocks (%d at level 0), %d sub-blocks with data, %d empty; largest block %d bytes\n", r.blocks,
              r.levelZeroBlocks, r.subBlocks, r.emptySubBlocks, r.maxBlockSize);
  std::printf("  colour at quality %d: PSNR %.2f dB against the image (the finest level decoded back)\n",
              options.quality, r.ColourPsnr());
  // lowestQuality starts at 100 and says something only when a sub-block was lowered, so the line
  // is left out otherwise.
  if (r.loweredQuality > 0)
    std::printf("  colour quality lowered for %d sub-blocks (down to %d) to fit a pool slot\n", r.loweredQuality,
                r.lowestQuality);
  std::printf("  heights: HeightScale %d, HeightOffset %.10g m (%.10g m per step)\n", r.heights.scale,
              r.heights.offset, r.heights.factor);
  std::printf("  entry block at %lld, %d bytes; map handle %s\n", r.entryOffset, r.entrySize,
              GuidToText(r.mapHandle).c_str());
  return 0;
}
