// The interface between the engine and a raster plug-in: a separate library
// in the plug-in folder that reads one kind of geo-referenced raster source
// (imagery, kind 3, or elevation, kind 4) and hands it out as 256 x 256 tiles.
// The library exports "PlugCreate" (a new instance for a source kind) and
// "PlugDelete" (deletes an instance). Plug-ins are built from this header: the
// operations are virtual and stay in this order, including the four slots the
// engine never calls. Errors are negative codes (CPlugShell::GetErrorString).
//
// Threads: one instance is used by one thread at a time (the engine keeps a
// private copy per reading thread).
#pragma once

class CBuffer;

// A source's placement: the corners and the size of one pixel, in the
// source's own units.
struct tPlugGeoCoords {
  double x1;
  double y1;
  double x2;
  double y2;
  double pixelWidth;
  double pixelHeight;
};

// Bits of HaveGeo(): which parts of the placement the plug-in knows.
enum : int {
  kPlugGeoOrigin = 1,  // x1, y1
  kPlugGeoCorner = 2,  // x2, y2
  kPlugGeoPixel = 4,   // pixel width and height
};

// The parameters of InstanceSetParam/InstanceGetParam that the engine uses
// (plug-ins of version 18 and above).
enum : int {
  kPlugParamThreaded = 5,      // set to 1: the instance serves a reading thread
  kPlugParamTileFlags = 6,     // the content flags of the last tile read
  kPlugParamProxyResolver = 7  // the host's proxy resolver (PlugProxyResolver, PlugProxy.h)
};

// The first plug-in version with instance parameters and commands.
constexpr int kPlugVersionWithParams = 18;

// Interface 1 of PlugQueryInterface: the plug-in's own user interface.
// The engine only calls the second operation, with (0, 1).
class IPlugGui {
 public:
  virtual int ShowGui(void* parent) = 0;
  virtual int SetGuiAllowed(int showDialogs, int showProgress) = 0;

 protected:
  ~IPlugGui() = default;
};

class IRasterPlug {
 public:
  virtual int SetFlags(int flags) = 0;
  virtual int GetFlags() = 0;
  virtual int SetFilterID(char* argument) = 0;
  virtual char* GetFilterID(int index) = 0;
  virtual int GetMaxFilters() = 0;
  virtual char* GetFilters() = 0;
  virtual int GetWidth() = 0;
  virtual int GetHeight() = 0;
  virtual int GetType() = 0;
  virtual int GetMonochrom() = 0;
  virtual int HaveGeo() = 0;
  virtual tPlugGeoCoords* GetGeoCoords() = 0;
  virtual int HaveMulti() = 0;
  virtual int GetLevel() = 0;
  virtual int SetLevel(int level) = 0;
  virtual int HavePrefetch() = 0;
  virtual int CheckRect(int x, int y, int width, int height) = 0;
  virtual int GetVersion() = 0;
  virtual char* GetStatus() = 0;
  virtual int Load(CBuffer* source) = 0;
  virtual int Save(CBuffer* description) = 0;
  virtual int GetSaveSize() = 0;
  virtual int PlugQueryInterface(int id, void** result) = 0;
  virtual int Check(int x, int y) = 0;
  virtual int LoadRect(void* pixels, int x, int y) = 0;
  virtual int Prefetch(int x, int y) = 0;
  virtual int SetPrefetchSize(int width, int height) = 0;
  virtual int InstanceSetParam(int id, void* value) = 0;
  virtual int InstanceGetParam(int id, void** value) = 0;
  virtual int InstanceCommand(int command, void* in, void** out) = 0;
  // Four slots the engine does not call.
  virtual int Reserved1() = 0;
  virtual int Reserved2() = 0;
  virtual int Reserved3() = 0;
  virtual int Reserved4() = 0;
  virtual int LoadRectExt(void* pixels, double x1, double y1, double x2, double y2) = 0;
  virtual double GetGeoWidth() = 0;
  virtual double GetGeoHeight() = 0;
  virtual void* GetLayerManager() = 0;
  virtual int Convert(char* target, void* options) = 0;

 protected:
  ~IRasterPlug() = default;
};

// The library's two entries.
typedef IRasterPlug* (*PlugCreateFn)(int kind);
typedef void (*PlugDeleteFn)(IRasterPlug* plug);

// The seed of the BinStr alphabet that encodes a projection description for
// the reprojecting plug-in (see CMyPlug::Init); the plug-in decodes with it.
constexpr int kPlugProjectionSeed = 0x2D5;
