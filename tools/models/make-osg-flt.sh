#!/bin/sh
# Writes three small scenes in the OpenSceneGraph text format and converts
# them to OpenFlight with osgconv (Debian package openscenegraph), an
# OpenFlight writer independent of this project:
#   box.flt        a textured box: 6 quads, 24 vertices, texture brick.ppm
#   lod.flt        a level-of-detail pair: a near quad (0 .. 500 m) and a far
#                  triangle (500 .. 2000 m)
#   transform.flt  a quad under a translation by (10, 20, 30)
# The outputs are committed under tests/data/flt/, so that the test build
# needs no OpenSceneGraph.
#   tools/models/make-osg-flt.sh [OUTPUT-FOLDER]   (default tests/data/flt)
set -eu
out=${1:-"$(dirname "$0")/../../tests/data/flt"}
command -v osgconv >/dev/null || { echo "make-osg-flt: osgconv not found (apt-get install openscenegraph)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

# A 2 x 2 texture image.
printf 'P3\n2 2\n255\n200 40 40  40 200 40\n40 40 200  200 200 200\n' > "$work/brick.ppm"

header() {
  printf '#Ascii Scene\n#Version 161\n#Generator make-osg-flt 1\n\n'
}

# geometry ID COUNT VERTICES TEXCOORDS MODE [TEXTURED]: one Geode holding one
# Geometry drawn with DrawArrays.
geometry() {
  id=$1 count=$2 vertices=$3 uvs=$4 mode=$5 textured=${6:-}
  cat <<G
osg::Geode {
  UniqueID ${id}0
  Drawables 1 {
    osg::Geometry {
      UniqueID ${id}1
G
  if [ -n "$textured" ]; then
    cat <<G
      StateSet TRUE {
        osg::StateSet {
          UniqueID ${id}2
          TextureModeList 1 {
            Data 1 {
              GL_TEXTURE_2D ON
            }
          }
          TextureAttributeList 1 {
            Data 1 {
              osg::Texture2D {
                UniqueID ${id}3
                WRAP_S REPEAT
                WRAP_T REPEAT
                Image TRUE {
                  ClassName osg::Image
                  UniqueID ${id}4
                  FileName "brick.ppm"
                  WriteHint 0 2
                }
              }
              Value OFF
            }
          }
        }
      }
G
  fi
  cat <<G
      PrimitiveSetList 1 {
        osg::DrawArrays {
          UniqueID ${id}5
          Mode ${mode}
          First 0
          Count ${count}
        }
      }
      VertexArray TRUE {
        osg::Vec3Array {
          UniqueID ${id}6
          Binding BIND_PER_VERTEX
          vector ${count} {
${vertices}
          }
        }
      }
      TexCoordArrayList 1 {
        osg::Vec2Array {
          UniqueID ${id}7
          Binding BIND_PER_VERTEX
          vector ${count} {
${uvs}
          }
        }
      }
    }
  }
}
G
}

quad_uvs='0 0
1 0
1 1
0 1'

# The box: each side's corners counter-clockwise from outside.
box_vertices='1 -1 -1
1 1 -1
1 1 1
1 -1 1
-1 1 -1
-1 1 1
1 1 1
1 1 -1
-1 -1 1
1 -1 1
1 1 1
-1 1 1
-1 -1 -1
-1 -1 1
-1 1 1
-1 1 -1
-1 -1 -1
1 -1 -1
1 -1 1
-1 -1 1
-1 -1 -1
-1 1 -1
1 1 -1
1 -1 -1'
box_uvs="$quad_uvs
$quad_uvs
$quad_uvs
$quad_uvs
$quad_uvs
$quad_uvs"

{ header; geometry 1 24 "$box_vertices" "$box_uvs" QUADS textured; } > "$work/box.osgt"

{
  header
  # A node's properties come base class first: the group's children, then
  # the level-of-detail ranges.
  cat <<L
osg::LOD {
  UniqueID 900
  Children 2 {
L
  geometry 2 4 '0 0 0
4 0 0
4 4 0
0 4 0' "$quad_uvs" QUADS
  geometry 3 3 '0 0 0
4 0 0
0 4 0' '0 0
1 0
0 1' TRIANGLES
  printf '  }\n  RangeMode DISTANCE_FROM_EYE_POINT\n  RangeList 2 {\n    0 500\n    500 2000\n  }\n}\n'
} > "$work/lod.osgt"

{
  header
  cat <<T
osg::MatrixTransform {
  UniqueID 901
  Children 1 {
T
  geometry 4 4 '0 0 0
1 0 0
1 1 0
0 1 0' "$quad_uvs" QUADS
  printf '  }\n  Matrix {\n    1 0 0 0\n    0 1 0 0\n    0 0 1 0\n    10 20 30 1\n  }\n}\n'
} > "$work/transform.osgt"

for scene in box lod transform; do
  (cd "$work" && osgconv "$scene.osgt" "$scene.flt" >/dev/null)
  cp "$work/$scene.flt" "$out/$scene.flt"
done
cp "$work/brick.ppm" "$out/brick.ppm"
echo "wrote box.flt lod.flt transform.flt into $out"
