// What the label entries' tests compose labels from: picture files written
// into a test's folder (a four-quadrant PNG, a GIF of a given width, a border
// image of three frames, bytes that are no picture) and a text record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/lomix/Lomix.h"
#include "tests/support/TempDir.h"
#include "tests/support/gl/SwappedFrame.h"

namespace labeltest {

// The quadrants' colours (top left, top right, bottom left, bottom right),
// exact in the 16-bit depth that composed pictures are drawn in.
constexpr int kQuadrantSide = 64;
const Rgba kQuadrants[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};

// Each writes the file into the folder and returns its full path.
std::string WriteQuadrantPng(const orvtest::TempDir& dir, const std::string& name);
std::string WriteGif(const orvtest::TempDir& dir, const std::string& name, int width, int height);
std::string WriteJunk(const orvtest::TempDir& dir, const std::string& name);
// Three border frames side by side, corners of 4 pixels in the border
// pictures' corner colours.
std::string WriteBorder(const orvtest::TempDir& dir, const std::string& name);

// The record of white text on an opaque blue background.
void BlueText(_LomixLabel* record, char* text);

// The folder part of a path written above (with its trailing '/'), and the
// file name part.
std::string FolderOf(const std::string& path);
std::string NameOf(const std::string& path);

}  // namespace labeltest
