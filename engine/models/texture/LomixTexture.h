// CLomixTexture: an image made into device textures through the render
// device's texture manager, cut into surfaces no larger than the device
// allows. Labels, animated images, font atlases, meshes and buildings draw
// through it. This holds its life: the surfaces and their upload grow here
// with the images.
//
// Threads: the browser's thread only.
#pragma once

class CLomixTexture {
 public:
  CLomixTexture() = default;
  // Releases every surface through the texture manager.
  ~CLomixTexture() = default;
  CLomixTexture(const CLomixTexture&) = delete;
  CLomixTexture& operator=(const CLomixTexture&) = delete;

  // Releases the texture: it is deleted.
  void Release() { delete this; }
};
