/*
 * Turns a building's section of a shape record into a tBuildingPart and back into text. Reading
 * takes the corners, height and style in sequence from the caller's profile, then looks up each
 * optional tagged part by its label in a second profile over the whole record. The tagged parts
 * build on one another: the look of wall 1 is settled first, copied to the other walls, and then
 * replaced where further wall looks are given. Malformed input throws from the small readers, and
 * ReadBuildingPart turns that into false. The writers must emit items in exactly the order the
 * readers take them, since nothing but position tells the items of a part apart.
 */
#include "app/primitives/building/BuildingRecord.h"

#include <cmath>
#include <cstddef>

#include "app/base/project/OVProfile.h"
#include "app/base/project/Profile.h"
#include "app/base/units/Units.h"

namespace {

constexpr const char* kBadItem = "Error reading parameters";

// Throws the type ReadBuildingPart catches, so a call from any depth abandons the whole part and
// callers need no error path of their own.
void Fail() { throw CProfileError(kBadItem); }

int ReadInt(CProfile& profile) {
  int value = 0;
  profile.GetIntegerFromBuffer(&value);
  return value;
}

// A count of items that follow; a negative one fails the part.
int ReadCount(CProfile& profile) {
  const int count = ReadInt(profile);
  // Zero passes here; ReadPart sets its own minimum for the corners.
  if (count < 0) Fail();
  return count;
}

double ReadDouble(CProfile& profile) {
  double value = 0;
  profile.GetDoubleFromBuffer(&value);
  if (!std::isfinite(value)) Fail();
  return value;
}

// count pairs x z, converted from the project's coordinates into the
// terrain's; the list grows with what is read.
std::vector<double> ReadPairs(CProfile& profile, int count) {
  std::vector<double> pairs;
  for (int i = 0; i < count; ++i) {
    double x = ReadDouble(profile);
    double z = ReadDouble(profile);
    CUnits::ConvertCoord(x, z, 1);
    // Checked a second time because finite input does not guarantee a finite converted result.
    if (!std::isfinite(x) || !std::isfinite(z)) Fail();
    pairs.push_back(x);
    pairs.push_back(z);
  }
  return pairs;
}

// A texture file and its two scales: two negative scales mean tiling
// method 1 and their absolute values. Scales of different signs are no
// valid texture: the face is refused the texture and keeps a colour fill.
// Answers whether the texture was taken.
bool ReadTexture(CProfile& profile, CFace& face, const TextureResolver& resolve) {
  CString file;
  profile.GetStringFromBuffer(file);
  double scaleX = ReadDouble(profile);
  double scaleY = ReadDouble(profile);
  // Both scales are already read, so a refusal leaves the profile at the next item. Scales -2 and
  // -3 give method 1 with 2 and 3; 2 and -3 are refused, as are 0 and -3, because 0 counts as not
  // negative.
  if ((scaleX < 0) != (scaleY < 0)) {
    face.m_nFillType = CFace::kFillColor;
    face.m_strTextureFile.Empty();
    return false;
  }
  face.m_nTilingMethod = scaleX < 0 ? 1 : 0;
  face.m_dScaleX = std::fabs(scaleX);
  face.m_dScaleY = std::fabs(scaleY);
  if (resolve) resolve(file);
  face.m_strTextureFile = file;
  return true;
}

void ReadTextures(CProfile& tags, tBuildingPart& part, const TextureResolver& resolve) {
  if (!tags.SetLabelInBuffer(CString("txr"))) return;
  // The record names the wall before the roof, while faces holds the roof at 0, hence the order 1,
  // 0.
  for (CFace* face : {&part.faces[1], &part.faces[0]})
    if (ReadTexture(tags, *face, resolve))
      face->m_nFillType = face->m_strTextureFile.IsEmpty() ? CFace::kFillColor : CFace::kFillTexture;
  // The rotation follows both textures and is read even when one of them was refused.
  part.roofRotate = ReadDouble(tags);
}

void ReadFillCodes(CProfile& tags, tBuildingPart& part) {
  if (!tags.SetLabelInBuffer(CString("txr1"))) return;
  for (CFace* face : {&part.faces[1], &part.faces[0]}) {
    // LookParts writes the colour as a signed number, so one with its top bit set arrives
    // negative; the cast through unsigned restores the same bits.
    face->m_Color = static_cast<COLORREF>(static_cast<unsigned>(ReadInt(tags)));
    face->SetFillCode(ReadInt(tags));
  }
}

// The further wall looks and the look of every wall 2 to n. A wall number
// outside the looks read (below 1 or beyond them) gives the look of wall 1.
void ReadMaterials(CProfile& tags, tBuildingPart& part, const CFace& side, const TextureResolver& resolve) {
  if (!tags.SetLabelInBuffer(CString("mat"))) return;
  const int count = ReadCount(tags);
  std::vector<CFace> materials;
  for (int i = 0; i < count; ++i) {
    // Each look starts from the plain side face, not from wall 1, so nothing of wall 1's texture
    // or colour leaks into it.
    CFace face = side;
    const int code = ReadInt(tags);
    face.SetFillCode(code);
    // The code decides how many items follow: a file and two scales, one colour, or nothing.
    // Reading the wrong number would shift every later look and wall number.
    if (code == CFace::kFillTexture)
      ReadTexture(tags, face, resolve);
    else if (code == CFace::kFillColor)
      face.m_Color = static_cast<COLORREF>(static_cast<unsigned>(ReadInt(tags)));
    materials.push_back(face);
  }
  const int n = part.Corners();
  for (int k = 2; k <= n; ++k) {
    const int p = ReadInt(tags);
    // Wall numbers count from 1. With four corners and two looks, the numbers 0 1 2 give wall 2
    // the look of wall 1, wall 3 materials[0] and wall 4 materials[1].
    part.faces[static_cast<std::size_t>(k)] =
        p < 1 || static_cast<std::size_t>(p) > materials.size() ? part.faces[1] : materials[static_cast<std::size_t>(p - 1)];
  }
}

void ReadFootprint(CProfile& tags, tBuildingPart& part) {
  const int n = part.Corners();
  part.terrainTextureCount = 0;
  // Set before the label is looked up, so there is one mark per corner even without this part.
  part.marks.assign(static_cast<std::size_t>(n), -1);
  part.xz.clear();
  if (!tags.SetLabelInBuffer(CString("xz"))) return;
  part.terrainTextureCount = ReadInt(tags);
  // Marks are present only for a positive count, the condition RoofParts writes them under; the n
  // footprint pairs follow either way.
  if (part.terrainTextureCount > 0)
    for (int& mark : part.marks) mark = ReadInt(tags);
  part.xz = ReadPairs(tags, n);
}

void ReadRoof(CProfile& tags, tBuildingPart& part) {
  part.outline.clear();
  part.roofStyle = 0;
  // Without the label, hasTop stays false and rooftopHeight keeps its default.
  if (!tags.SetLabelInBuffer(CString("top"))) return;
  part.hasTop = true;
  part.rooftopHeight = ReadDouble(tags);
  const int count = ReadCount(tags);
  part.roofStyle = ReadInt(tags);
  part.outline = ReadPairs(tags, count);
}

void ReadPart(CProfile& profile, const CString& record, const tBuildingLooks& looks, const TextureResolver& resolve,
              tBuildingPart& part) {
  const int n = ReadCount(profile);
  part.corners = ReadPairs(profile, n);
  // A building has at least three corners: fewer make no faces and no
  // body the engine can take.
  if (n < 3) Fail();
  part.height = ReadDouble(profile);
  part.style = ReadInt(profile);
  part.faces.assign(static_cast<std::size_t>(n) + 1, looks.wall);
  part.faces[0] = looks.roof;
  part.roofRotate = looks.roofRotate;
  // A separate profile for the labels leaves the caller's profile standing just after the style.
  COVProfile tags;
  tags.SetBuffer(record);
  ReadTextures(tags, part, resolve);
  ReadFillCodes(tags, part);
  // Must come after wall 1 has its texture and fill code and before ReadMaterials, which
  // overwrites these copies only when the record has further looks.
  for (int k = 2; k <= n; ++k) part.faces[static_cast<std::size_t>(k)] = part.faces[1];
  ReadMaterials(tags, part, looks.side, resolve);
  ReadFootprint(tags, part);
  ReadRoof(tags, part);
  if (tags.SetLabelInBuffer(CString("res"))) part.resolution = ReadDouble(tags);
  if (tags.SetLabelInBuffer(CString("alt"))) {
    part.altitude = ReadDouble(tags);
    part.hasAltitude = true;
  }
}

// The format must hold exactly one floating-point conversion. "%lf" keeps six decimals, so
// 0.1234567 is written as 0.123457.
CString Item(const char* format, double value) {
  CString text;
  text.Format(format, value);
  return text;
}

CString IntItem(int value) {
  CString text;
  text.Format("%d ", value);
  return text;
}

// "<{>name<}> sx sy ", the scales negated for tiling method 1.
CString TextureItems(const CFace& face, const TextureNamer& name) {
  const double sign = face.m_nTilingMethod == 1 ? -1.0 : 1.0;
  const CString file = name ? name(face.m_strTextureFile) : face.m_strTextureFile;
  CString text;
  text.Format("<{>%s<}> %lf %lf ", static_cast<const char*>(file), sign * face.m_dScaleX, sign * face.m_dScaleY);
  return text;
}

bool HasTextureFile(const CFace& face) {
  return face.m_nFillType == CFace::kFillTexture && !face.m_strTextureFile.IsEmpty();
}

CString MaterialsPart(const std::vector<CFace>& faces, const TextureNamer& name) {
  std::vector<int> opener;
  const std::vector<int> material = WallMaterials(faces, &opener);
  // The first opener is wall 1, whose look LookParts writes itself; a single opener means all
  // walls look alike and no part is needed.
  if (opener.size() < 2) return CString();
  CString text = CString("(mat) ") + IntItem(static_cast<int>(opener.size()) - 1);
  for (std::size_t m = 1; m < opener.size(); ++m) {
    const CFace& face = faces[static_cast<std::size_t>(opener[m])];
    text += IntItem(face.FillCode());
    if (face.m_nFillType == CFace::kFillColor) text += IntItem(static_cast<int>(face.m_Color));
    if (face.m_nFillType == CFace::kFillTexture) text += TextureItems(face, name);
  }
  // Starts at wall 2, because material[0] belongs to wall 1. Walls looking A B A C give two
  // further looks and the numbers 1 0 2, where 0 leads the reader back to wall 1.
  for (std::size_t k = 1; k < material.size(); ++k) text += IntItem(material[k]);
  return text;
}

CString LookParts(const tBuildingPart& part, const TextureNamer& name) {
  const CFace& roof = part.faces[0];
  const CFace& wall = part.faces[1];
  CString text;
  // One textured face is enough to write both, since ReadTextures expects wall, roof and rotation
  // together.
  if (HasTextureFile(wall) || HasTextureFile(roof))
    text += CString("(txr) ") + TextureItems(wall, name) + TextureItems(roof, name) + Item("%lf ", part.roofRotate);
  text += CString("(txr1) ") + IntItem(static_cast<int>(wall.m_Color)) + IntItem(wall.FillCode()) +
          IntItem(static_cast<int>(roof.m_Color)) + IntItem(roof.FillCode());
  text += MaterialsPart(part.faces, name);
  return text;
}

CString Pairs(const std::vector<double>& pairs) {
  CString text;
  for (double v : pairs) text += Item("%lf ", v);
  return text;
}

CString RoofParts(const tBuildingPart& part) {
  CString text;
  if (!part.xz.empty()) {
    text += CString("(xz) ") + IntItem(part.terrainTextureCount);
    if (part.terrainTextureCount > 0)
      for (int mark : part.marks) text += IntItem(mark);
    text += Pairs(part.xz);
  }
  if (!part.outline.empty()) {
    text += CString("(top) ") + Item("%lf ", part.rooftopHeight) + IntItem(static_cast<int>(part.outline.size() / 2)) +
            IntItem(part.roofStyle) + Pairs(part.outline);
  }
  return text + Item("(res) %lf ", part.resolution);
}

}  // namespace

bool ReadBuildingPart(CProfile& profile, const CString& record, const tBuildingLooks& looks,
                      const TextureResolver& resolve, tBuildingPart& part) {
  // Clears what an earlier read left, so absent tagged parts show their defaults.
  part = tBuildingPart{};
  try {
    ReadPart(profile, record, looks, resolve, part);
    return true;
  } catch (const CProfileError&) {
    return false;
  }
}

CString WriteBuildingPart(const tBuildingPart& part, const TextureNamer& name) {
  CString text = IntItem(part.Corners()) + Pairs(part.corners);
  text += Item("%lf ", part.height) + IntItem(part.style);
  // The looks and the roof travel with the face mesh only.
  if (part.style == 1 && part.faces.size() >= 2) text += LookParts(part, name) + RoofParts(part);
  return text + Item("(alt) %lf ", part.altitude);
}

// Compares each wall with the earlier ones in turn, stopping at the first match, whose material is
// already settled. faces must hold at least the roof, whose entry is removed at the end.
std::vector<int> WallMaterials(const std::vector<CFace>& faces, std::vector<int>* opener) {
  std::vector<int> material(faces.size(), 0);
  std::vector<int> opened;
  if (faces.size() >= 2) opened.push_back(1);
  for (std::size_t k = 2; k < faces.size(); ++k) {
    std::size_t j = 1;
    while (j < k && !faces[k].SameFace(faces[j])) ++j;
    if (j < k) {
      material[k] = material[j];
    } else {
      material[k] = static_cast<int>(opened.size());
      opened.push_back(static_cast<int>(k));
    }
  }
  if (opener) *opener = opened;
  // Index 0 stands for the roof and carries no material; walls follow.
  material.erase(material.begin());
  return material;
}
