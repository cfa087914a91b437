/*
 * Turns scene text into tSceneObject records and writes records back as scene lines. ParseScene
 * cuts the text into lines, Tokenize splits a line into fields and bare words, and ParseLine
 * checks them against the kKinds table and has ReadField store each value. The first problem stops
 * the reading: its message travels back up as a string, and ParseScene adds the line number.
 * FormatSceneObject goes the other way, led by the same table, so a kind's fields are listed in
 * one place for both directions. ReadSceneFile only loads a file's bytes and hands them to
 * ParseScene.
 */
#include "tools/mpt/scene/SceneReader.h"

#include "tools/mpt/cli/ToolMessages.h"

#include <cctype>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <set>
#include <sstream>

namespace mptscene {

namespace {

// Bounds that keep a scene within what one interface call can take.
constexpr size_t kMaxPoints = 65535;  // the engine indexes vertices with 16 bits
// The messages in ReadField spell these limits out as plain text ("expected 3 to 4096 segments"),
// so a changed limit needs its message changed with it.
constexpr int kMaxSegments = 4096;
constexpr double kMaxWidth = 100000;  // metres: wider than any road or shore seen from space
constexpr int kMaxFrameIndex = 1000;

// One row of the kinds table. ParseLine refuses a field that is not in fields and a line that
// lacks one in needed; FormatSceneObject writes just the keys in fields.
struct tKindInfo {
  eSceneKind kind;
  const char* name;
  bool points;                                // takes points
  std::initializer_list<const char*> fields;  // the fields it takes
  std::initializer_list<const char*> needed;  // the fields it needs
};

// A new field needs three places: its key here, a branch in ReadField that stores it and a line in
// FormatSceneObject that writes it. Names in needed must stand in fields too, or the kind could
// never be given them.
const tKindInfo kKinds[] = {
    {eSceneKind::kPolygon, "polygon", true, {"fill", "line", "drape", "width"}, {}},
    {eSceneKind::kPolyline, "polyline", true, {"line", "drape", "width", "pattern"}, {}},
    {eSceneKind::kCircle, "circle", false, {"at", "radius", "segments", "fill", "line", "drape", "width"},
     {"at", "radius"}},
    {eSceneKind::kPoint, "point", false, {"at", "style", "line", "width"}, {"at"}},
    {eSceneKind::kBuilding, "building", true, {"height", "fill", "line"}, {"height"}},
    {eSceneKind::kLabel, "label", false,
     {"at", "text", "colour", "background", "frame", "frameindex", "align", "scale"}, {"at", "text"}},
    {eSceneKind::kModel, "model", false, {"file", "at", "scale", "orientation"}, {"file", "at"}},
    {eSceneKind::kHole, "hole", true, {}, {}},
};

// Matches the whole word, case included, so "Polygon" is unknown. Null means no such kind, which
// ParseLine reports with the word it was given.
const tKindInfo* FindKind(std::string_view word) {
  for (const tKindInfo& k : kKinds)
    if (word == k.name) return &k;
  return nullptr;
}

// The string_view makes == compare the characters; two const char* would compare addresses.
bool Takes(std::initializer_list<const char*> list, std::string_view key) {
  for (const char* f : list)
    if (key == f) return true;
  return false;
}

// One token of a line: key=value (a field) or a bare word (a point).
struct tToken {
  std::string key;    // empty for a bare word
  std::string value;  // with a quoted text's escapes resolved
};

// Splits a line into tokens. Blanks separate them; a double quote opens a
// text that runs to the next unescaped quote and may hold blanks. A token
// that starts with '#' begins a comment to the end of the line.
bool Tokenize(std::string_view line, std::vector<tToken>* tokens, std::string* error) {
  // Each turn of the outer loop yields one token. For example, label at=1,0,2 text="a b" gives a
  // bare word "label", then key at with value 1,0,2, then key text with value a b.
  size_t i = 0;
  while (true) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    // Tested only where a token would start, so the '#' in fill=#3070ff stays part of the value.
    if (i >= line.size() || line[i] == '#') return true;
    tToken token;
    std::string raw;
    // True until the first '=' outside quotes. Later ones belong to the value: file=a=b gives key
    // file and value a=b.
    bool inKey = true;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') {
      char c = line[i];
      if (inKey && c == '=') {
        if (raw.empty()) {
          *error = "a field without a name";
          return false;
        }
        token.key = raw;
        raw.clear();
        inKey = false;
        ++i;
        continue;
      }
      // A quote may open in the middle of a token, and its contents join what raw already holds:
      // text=ab"c d" gives "abc d". Blanks and '=' inside the quotes are thus never seen by the
      // loop around this one.
      if (c == '"') {
        ++i;
        bool closed = false;
        while (i < line.size()) {
          char q = line[i++];
          if (q == '"') {
            closed = true;
            break;
          }
          if (q == '\\') {
            // A backslash as the last character leaves closed false, so the line fails with the
            // missing-quote message below.
            if (i >= line.size()) break;
            char e = line[i++];
            if (e == 'n')
              raw += '\n';
            else if (e == '"' || e == '\\')
              raw += e;
            else {
              *error = std::string("unknown escape \\") + e + " in a text";
              return false;
            }
            continue;
          }
          raw += q;
        }
        if (!closed) {
          *error = "a text without its closing quote";
          return false;
        }
        continue;
      }
      raw += c;
      ++i;
    }
    // An empty quoted text counts as no value as well, so text="" is refused.
    if (!inKey && raw.empty()) {
      *error = "field " + token.key + " has no value";
      return false;
    }
    token.value = raw;
    tokens->push_back(std::move(token));
  }
}

// Accepts only text that strtod uses up to its last character, so "12m" fails. *out is written on
// success only.
bool ParseDouble(std::string_view text, double* out) {
  if (text.empty() || text.size() > 64) return false;
  std::string s(text);
  char* end = nullptr;
  // strtod sets errno on a range error but does not clear it on success, so an old ERANGE would
  // otherwise refuse a good number.
  errno = 0;
  double v = std::strtod(s.c_str(), &end);
  if (end != s.c_str() + s.size() || errno == ERANGE || !std::isfinite(v)) return false;
  // strtod also reads hexadecimal numbers, infinities and NaN: scene numbers
  // are plain decimals.
  for (char c : s)
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' || c == 'e' ||
          c == 'E'))
      return false;
  *out = v;
  return true;
}

// Takes any spelling of a whole number: "36", "36.0" and "3.6e1" all give 36, while "36.5" fails.
// The range test comes before the cast, because casting a double that does not fit an int is
// undefined.
bool ParseInt(std::string_view text, int low, int high, int* out) {
  double v = 0;
  if (!ParseDouble(text, &v) || v != std::floor(v) || v < low || v > high) return false;
  *out = static_cast<int>(v);
  return true;
}

// n numbers separated by commas.
bool ParseNumbers(std::string_view text, size_t n, double* out) {
  size_t start = 0;
  for (size_t k = 0; k < n; ++k) {
    size_t comma = text.find(',', start);
    bool last = k + 1 == n;
    // A comma must follow every number but the last. With n = 3, "1,2" fails at the second number,
    // which has no comma after it, and "1,2,3,4" fails at the third, which has one.
    if (last != (comma == std::string_view::npos)) return false;
    std::string_view part = text.substr(start, last ? std::string_view::npos : comma - start);
    if (!ParseDouble(part, &out[k])) return false;
    start = comma + 1;
  }
  return true;
}

// A point's numbers lie within the reach of the maps the engine draws (a
// flat map's corners within 10,000 km of its origin); beyond it nothing can
// be drawn.
constexpr double kMaxCoordinate = 1e7;
// Repeats kMaxCoordinate as text; the two must change together.
constexpr char kPointExpected[] = "expected a point x,height,y, each number from -10000000 to 10000000";

// The limit is inclusive and holds for all three numbers, the height too. *p stays untouched on
// failure.
bool ParsePoint(std::string_view text, tScenePoint* p) {
  double v[3];
  if (!ParseNumbers(text, 3, v)) return false;
  for (double c : v)
    if (std::fabs(c) > kMaxCoordinate) return false;
  *p = {v[0], v[1], v[2]};
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Each pair of digits becomes a value from 0 to 1: 80 is 128 / 255, about 0.502.
bool ParseColour(std::string_view text, tSceneColour* colour) {
  if (text.size() != 7 && text.size() != 9) return false;
  if (text[0] != '#') return false;
  // Six digits fill only the first three entries, so the opacity stays at 1. With text of size 7
  // the loop stops after k = 2; with size 9 it runs on to k = 3 and reads the opacity.
  double c[4] = {0, 0, 0, 1};
  for (size_t k = 0; k * 2 + 1 < text.size(); ++k) {
    int hi = HexDigit(text[1 + 2 * k]), lo = HexDigit(text[2 + 2 * k]);
    if (hi < 0 || lo < 0) return false;
    c[k] = (hi * 16 + lo) / 255.0;
  }
  *colour = {c[0], c[1], c[2], c[3]};
  return true;
}

// A 32-bit pattern, decimal or 0x hexadecimal.
bool ParsePattern(std::string_view text, uint32_t* out) {
  uint64_t v = 0;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    // Ten characters are 0x and eight digits, which is 32 bits at most, so this branch needs no
    // range test afterwards.
    if (text.size() > 10) return false;
    for (char c : text.substr(2)) {
      int d = HexDigit(c);
      if (d < 0) return false;
      v = v * 16 + d;
    }
  } else {
    // Ten decimal digits reach 9999999999, which fits the 64-bit v but not 32 bits; hence the
    // comparison after the loop. A bare "0x" also lands here and fails at the x.
    if (text.empty() || text.size() > 10) return false;
    for (char c : text) {
      if (c < '0' || c > '9') return false;
      v = v * 10 + (c - '0');
    }
    if (v > 0xffffffffull) return false;
  }
  *out = static_cast<uint32_t>(v);
  return true;
}

// Reads one field into the object; "" or what is wrong with it.
std::string ReadField(const tToken& t, tSceneObject* o) {
  const std::string& k = t.key;
  const std::string& v = t.value;
  auto bad = [&](const char* want) { return "field " + k + "=" + v + ": " + want; };
  if (k == "at") {
    if (!ParsePoint(v, &o->at)) return bad(kPointExpected);
  } else if (k == "fill" || k == "line" || k == "colour" || k == "background") {
    tSceneColour c;
    // Parsed once for all four colour fields; the key then picks the member it is stored in.
    if (!ParseColour(v, &c)) return bad("expected a colour #rrggbb or #rrggbbaa");
    if (k == "fill")
      o->fill = c;
    else if (k == "line")
      o->outline = c;
    else if (k == "colour")
      o->textColour = c;
    else if (c.red == 0 && c.green == 0 && c.blue == 0 && c.opacity == 1)
      // The label call takes a background of exactly 0, 0, 0 as none: it
      // would outline the text rather than paint the box asked for.
      return bad("a black background is never painted (the label call takes #000000 as no background and outlines "
                 "the text in black): #010101ff paints a black box");
    else
      o->background = c;
  } else if (k == "drape") {
    if (!ParseInt(v, 0, 3, &o->drape)) return bad("expected a drawing mode 0 to 3");
  } else if (k == "width") {
    // The number goes straight into the object before its range is tested. That does no harm,
    // since ParseScene drops the object when a field fails.
    if (!ParseDouble(v, &o->width) || o->width <= 0 || o->width > kMaxWidth)
      return bad("expected a width above 0, at most 100000 metres");
  } else if (k == "pattern") {
    uint32_t p = 0;
    if (!ParsePattern(v, &p)) return bad("expected a 32-bit pattern");
    o->pattern = p;
  } else if (k == "radius") {
    if (!ParseDouble(v, &o->radius) || o->radius <= 0) return bad("expected a radius above 0");
  } else if (k == "segments") {
    if (!ParseInt(v, 3, kMaxSegments, &o->segments)) return bad("expected 3 to 4096 segments");
  } else if (k == "style") {
    if (!ParseInt(v, 0, 1, &o->style)) return bad("expected style 0 (a vertex) or 1 (a cross)");
  } else if (k == "height") {
    if (!ParseDouble(v, &o->height) || o->height <= 0) return bad("expected a height above 0");
  } else if (k == "text") {
    o->text = v;
  } else if (k == "frame") {
    o->frame = v;
  } else if (k == "frameindex") {
    if (!ParseInt(v, 0, kMaxFrameIndex, &o->frameIndex)) return bad("expected a frame index 0 to 1000");
  } else if (k == "align") {
    double a[2];
    if (!ParseNumbers(v, 2, a) || a[0] != std::floor(a[0]) || a[1] != std::floor(a[1]) || a[0] < 0 ||
        a[0] > 2 || a[1] < 0 || a[1] > 2)
      return bad("expected vertical,horizontal alignments, each 0 to 2");
    o->verticalAlign = static_cast<int>(a[0]);
    o->horizontalAlign = static_cast<int>(a[1]);
  } else if (k == "scale") {
    if (!ParseDouble(v, &o->scale) || o->scale <= 0) return bad("expected a scale above 0");
  } else if (k == "file") {
    // A name ending in a separator (or empty) names a folder, not a model.
    if (v.empty() || v.back() == '/') return bad("expected a model file, not a folder");
    o->file = v;
  } else if (k == "orientation") {
    // Goes through ParsePoint, so x holds the pitch, height the yaw and y the roll, and the
    // coordinate limit applies to the angles too.
    if (!ParsePoint(v, &o->orientation)) return bad("expected pitch,yaw,roll in degrees");
  }
  // A key without a branch above ends here as well, so its value would be dropped without a
  // message.
  return "";
}

// One line that is not blank or a comment; "" or what is wrong with it.
std::string ParseLine(const std::vector<tToken>& tokens, tSceneObject* o) {
  // tokens must not be empty; ParseScene skips such lines before it calls this.
  const tToken& first = tokens.front();
  std::string word = first.key.empty() ? first.value : first.key + "=" + first.value;
  const tKindInfo* kind = first.key.empty() ? FindKind(first.value) : nullptr;
  if (kind == nullptr) return "unknown object '" + word + "'";
  o->kind = kind->kind;
  // The keys given so far: they catch a field given twice, and after the loop they show which
  // needed fields are absent.
  std::set<std::string> seen;
  for (size_t i = 1; i < tokens.size(); ++i) {
    const tToken& t = tokens[i];
    if (t.key.empty()) {
      if (!kind->points) return std::string(kind->name) + " takes no points ('" + t.value + "')";
      // Tested before the point is added, so 65535 points pass and the next one is refused.
      if (o->points.size() >= kMaxPoints) return "more than 65535 points";
      tScenePoint p;
      if (!ParsePoint(t.value, &p)) return "'" + t.value + "': " + kPointExpected;
      o->points.push_back(p);
      continue;
    }
    if (!Takes(kind->fields, t.key)) return std::string(kind->name) + " has no field " + t.key;
    if (!seen.insert(t.key).second) return "field " + t.key + " given twice";
    std::string problem = ReadField(t, o);
    if (!problem.empty()) return problem;
  }
  for (const char* need : kind->needed)
    if (seen.count(need) == 0) return std::string(kind->name) + " needs field " + need;
  return "";
}

bool IsBlank(std::string_view line) {
  for (char c : line)
    if (c != ' ' && c != '\t') return false;
  return true;
}

}  // namespace

// Returns a pointer to a string literal, which the caller need not free or copy.
const char* SceneKindName(eSceneKind kind) {
  for (const tKindInfo& k : kKinds)
    if (k.kind == kind) return k.name;
  return "?";
}

// ParseScene sums these against the budget. A building with 4 outline points counts 8, a circle
// without a segments field 36. The size is widened before it is doubled, so the product is formed
// in 64 bits.
int64_t SceneObjectVertices(const tSceneObject& o) {
  switch (o.kind) {
    case eSceneKind::kCircle: return o.segments;
    case eSceneKind::kPoint: return o.style == 1 ? 4 : 1;
    case eSceneKind::kBuilding: return 2 * int64_t(o.points.size());
    case eSceneKind::kLabel: return 4;
    case eSceneKind::kModel: return 0;
    case eSceneKind::kPolygon:
    case eSceneKind::kPolyline:
    case eSceneKind::kHole: return int64_t(o.points.size());
  }
  return 0;
}

// *error is written only on failure, so callers must go by the return value and not by an empty
// message.
bool ParseScene(std::string_view text, std::vector<tSceneObject>* objects, tSceneError* error) {
  objects->clear();
  int64_t vertices = 0;
  int number = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // The last line may lack its line end; start then passes the end of the text and the loop
    // stops. A text that does end in a line break gives no extra empty line.
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++number;
    // Must come before the control character test, which would refuse the '\r' of every line in a
    // file with \r\n line ends.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    auto fail = [&](std::string message) {
      error->line = number;
      error->message = std::move(message);
      return false;
    };
    // The cast to unsigned lets bytes from 0x80 up through, such as those of UTF-8 text, where
    // char is signed.
    for (char c : line)
      if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f)
        return fail("a control character in the line");
    if (IsBlank(line)) continue;
    std::vector<tToken> tokens;
    std::string problem;
    if (!Tokenize(line, &tokens, &problem)) return fail(problem);
    if (tokens.empty()) continue;  // a comment
    tSceneObject o;
    o.line = number;
    problem = ParseLine(tokens, &o);
    if (!problem.empty()) return fail(problem);
    // Counted before the object is stored, so the one that passes the budget is not in the list.
    // With circles of 4096 segments, 244 make 999424 and fit; the next makes 1003520 and fails.
    vertices += SceneObjectVertices(o);
    if (vertices > kSceneVertexBudget)
      return fail("the scene's objects pass its budget of " + std::to_string(kSceneVertexBudget) +
                  " vertices here");
    objects->push_back(std::move(o));
  }
  return true;
}

namespace {

// 17 significant digits are enough for a double to read back to exactly the same value, at the
// price of texts such as 0.10000000000000001 for 0.1.
std::string Number(double v) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.17g", v);
  return buffer;
}

std::string PointText(const tScenePoint& p) { return Number(p.x) + "," + Number(p.height) + "," + Number(p.y); }

// Undoes ParseColour: 128 / 255 rounds back to 80. The opacity is always written. The clamp keeps
// each part to two digits, which the buffer relies on, and a component between two steps of 1/255
// moves to the nearer one.
std::string ColourText(const tSceneColour& c) {
  char buffer[16];
  auto byte = [](double v) { return static_cast<unsigned>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x%02x", byte(c.red), byte(c.green), byte(c.blue),
                byte(c.opacity));
  return buffer;
}

// Writes the three escapes that Tokenize resolves. A raw line break would end the scene line in
// the middle of the text.
std::string QuotedText(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\n')
      out += "\\n";
    else if (c == '"' || c == '\\')
      out += std::string("\\") + c;
    else
      out += c;
  }
  return out + "\"";
}

bool SameColour(const tSceneColour& a, const tSceneColour& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue && a.opacity == b.opacity;
}

}  // namespace

std::string FormatSceneObject(const tSceneObject& o) {
  // Taken from the struct's own initialisers, so a default changed there changes what is left out
  // here.
  const tSceneObject d;  // the defaults
  std::string s = SceneKindName(o.kind);
  auto field = [&](const char* key, const std::string& value) { s += std::string(" ") + key + "=" + value; };
  // Has to run while s is still the bare kind word; once a field is appended the lookup would find
  // nothing.
  const tKindInfo* kind = FindKind(s);
  auto takes = [&](const char* key) { return Takes(kind->fields, key); };
  // Fields a kind needs are written even at their default values, because ParseLine refuses a line
  // without them. A circle of radius 0.5 with all else at default becomes "circle at=2,0,48
  // radius=0.5".
  if (takes("file")) field("file", QuotedText(o.file));
  if (takes("at")) field("at", PointText(o.at));
  if (takes("text")) field("text", QuotedText(o.text));
  if (takes("radius")) field("radius", Number(o.radius));
  if (takes("height")) field("height", Number(o.height));
  if (takes("segments") && o.segments != d.segments) field("segments", std::to_string(o.segments));
  if (takes("style") && o.style != d.style) field("style", std::to_string(o.style));
  // Colours and the pattern are optionals: what counts is whether one was given, so an explicit
  // pattern of 0 is still written.
  if (takes("fill") && o.fill) field("fill", ColourText(*o.fill));
  if (takes("line") && o.outline) field("line", ColourText(*o.outline));
  if (takes("drape") && o.drape != d.drape) field("drape", std::to_string(o.drape));
  if (takes("width") && o.width != d.width) field("width", Number(o.width));
  if (takes("pattern") && o.pattern) field("pattern", std::to_string(*o.pattern));
  if (takes("colour") && !SameColour(o.textColour, d.textColour)) field("colour", ColourText(o.textColour));
  if (takes("background") && !SameColour(o.background, d.background))
    field("background", ColourText(o.background));
  if (takes("frame") && !o.frame.empty()) field("frame", QuotedText(o.frame));
  if (takes("frameindex") && o.frameIndex != d.frameIndex) field("frameindex", std::to_string(o.frameIndex));
  // One field carries both numbers, so both are written as soon as either differs from 0.
  if (takes("align") && (o.verticalAlign != 0 || o.horizontalAlign != 0))
    field("align", std::to_string(o.verticalAlign) + "," + std::to_string(o.horizontalAlign));
  if (takes("scale") && o.scale != d.scale) field("scale", Number(o.scale));
  if (takes("orientation")) field("orientation", PointText(o.orientation));
  if (kind->points)
    for (const tScenePoint& p : o.points) s += " " + PointText(p);
  return s;
}

bool ReadSceneFile(const std::string& path, std::vector<tSceneObject>* objects, tSceneError* error) {
  // Cleared here as well as in ParseScene, so a file that cannot be opened does not leave an
  // earlier scene's objects in the list.
  objects->clear();
  std::string problem = mpttool::FileProblem(path, mpttool::Emptiness::kAllowed);
  if (!problem.empty()) {
    error->line = 0;
    error->message = "cannot open " + path + ": " + problem;
    return false;
  }
  // Binary mode hands over the bytes unchanged; ParseScene deals with \r\n itself.
  std::ifstream in(path, std::ios::binary);
  // The extra parentheses around the first argument keep this from being read as the declaration
  // of a function named text.
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    error->line = 0;
    error->message = "cannot read the scene file " + path;
    return false;
  }
  return ParseScene(text, objects, error);
}

}  // namespace mptscene
