// Cutting 200 roofs of 12 corners along the terrain's block grid at three
// levels: the terrain-textured building builder, and Clipper intersecting
// the same roofs with the same block squares. Each answers false on failure.
#pragma once

bool CutRoofsOurs();
bool CutRoofsClipper();
