// orvandel-host run as a user runs it, in a folder of the test's own with a
// home of its own (the URL cache lives there) and the source tree's
// resources; pages written there; the PNG it saves read back.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "engine/media/image/ReadPng.h"
#include "tests/support/TempDir.h"
#include "tests/support/ToolRun.h"

namespace hosttest {

// A saved picture, rows top first, three bytes (red, green, blue) a pixel.
struct tPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
  const uint8_t* At(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

inline tPicture LoadPicture(const std::string& path) {
  tPicture picture;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return picture;
  unsigned char* bgr = nullptr;
  if (ReadPng(file, 0, 0, &bgr, 0, &picture.width, &picture.height) == kPngOk) {
    picture.rgb.assign(bgr, bgr + static_cast<size_t>(picture.width) * picture.height * 3);
    for (size_t i = 0; i < picture.rgb.size(); i += 3) std::swap(picture.rgb[i], picture.rgb[i + 2]);
  }
  delete[] bgr;
  std::fclose(file);
  return picture;
}

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The host with the arguments, run in folder with folder's "home" as its
// home and the source tree's resources.
inline orvtest::tToolRun RunHost(const orvtest::TempDir& folder, const std::string& args) {
  return orvtest::RunTool("HOME=" + folder.file("home") + " ORVANDEL_RESOURCES=" ORV_RESOURCES_DIR " " HOST_PATH " " +
                          args);
}

class Host : public ::testing::Test {
 protected:
  void SetUp() override { ::mkdir(dir.file("home").c_str(), 0700); }

  // The host with the arguments, as a shell command line.
  orvtest::tToolRun Run(const std::string& args) { return RunHost(dir, args); }
  // Writes a page into the test's folder; its path.
  std::string Page(const std::string& name, const std::string& text) {
    const std::string path = dir.file(name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  orvtest::TempDir dir;
};

// The line of the host's report at exit that says nothing is left.
constexpr const char* kNothingLeft = "at exit: 0 live objects, 0 live blocks";

// What the host says when a window's view went still, and how many frames
// in a row the same make it still.
constexpr const char* kStillLine = "the view is still: the window waits for events";
constexpr int kStillFrames = 20;

// Whether a file of that name lies anywhere under folder.
inline bool HasFileNamed(const std::string& folder, const std::string& name) {
  std::error_code error;
  for (std::filesystem::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    if (it->path().filename() == name) return true;
  return false;
}

}  // namespace hosttest
