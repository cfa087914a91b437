/*
 * Turns a numeric result code into readable text in the one shared buffer g_LomixError.
 * LomixGetErrorString picks the source by the code's range: a fixed table searched by Find, the
 * last device error put together by DeviceText, the database, or the graphics manager. Device and
 * video texts use g_LomixD3DErrorCode as it stands when the text is asked for, so ask before
 * another call changes it. LomixNewHandler stands apart and ends the process on a failed
 * allocation.
 */
#include "engine/api/startup/LomixErrors.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "engine/api/mpt/MPTDatabase.h"
#include "engine/core/lomix/LomixGlobals.h"
#include "engine/render/gfx/GraphicsManager.h"

namespace {

struct tCodeText {
  int code;
  const char* text;
};

// The interface's own texts; every other code from 20000 to 30000 is
// "unknown".
constexpr tCodeText kLomixTexts[] = {
    {20001, "LOMIX_OUT_OF_MEMORY           "},
    {20002, "LOMIX_COULD_NOT_LOAD_MESH     "},
    {20003, "LOMIX_COULD_NOT_LOAD_ANIM     "},
    {20004, "LOMIX_INSTANCE_IS_NULL        "},
    {20005, "LOMIX_OBJECT_IS_NULL          "},
    {20006, "LOMIX_REF_COUNT_NOT_ZERO      "},
    {20007, "LOMIX_WORLD_NOT_INITIALIZED   "},
    {20008, "LOMIX_GENERIC_ERROR           "},
    {20009, "LOMIX_COULD_NOT_LOAD_ARGB     "},
    {20010, "LOMIX_COULD_NOT_ADD_PRIMITIVE "},
    {20011, "LOMIX_MPT_NOT_LOADED          "},
    {20012, "LOMIX_NOT_INPLEMENTED         "},
    {20013, "LOMIX_OUT_OF_RANGE            "},
    {20014, "GetCaps Failed :\n\n You probably need to reinstall DirectX 9.0 \n"},
    {20015, "No MMX Processor found, Please run on a computer with MMX processor !!"},
    {20016, "A polyline requires at least two vertices"},
    {20017, "A polygon requires at least three vertices"},
    {20018, "Error reading layers info from MPS file"},
    {20019, "Error reading MPT file name from MPS file"},
    {20020, "Function is disabled while working with a Set."},
    {20021, "Function is not supported for a primitive that is drawn on the terrain (not by using Direct3D)."},
    {20022, "Could not add primitive. The number of indices must be evenly divisible by 3."},
    {20023, "A building requires at least 6 vertices. The number of vertices must be even."},
    {20024, "Could not add primitive. The index points to a vertex which is out of range"},
    {20025, "Function is supported for building only"},
    {20026, "Could not determine screen color depth"},
    {20030, "Cache size cannot be changes while the MPT is loaded !!"},
    {20031, "Error loading frames file"},
    {20032, "Error in exposure params"},
    {20033,
     "Error loading 3D Model.\nYou are using DirectX 3.0.\nThe 3D model has been created with a later version of "
     "DirectX."},
    {20035,
     "A general display failure has occurred.\nIt is recommended to update the version of your video card "
     "drivers.\nIf you are using Orvandel through Remote Desktop connection, direct access to the computer is "
     "required.\nIt is also possible that a virtualization environment prevents Orvandel from running."},
    {20040, "Error CPT model is not loaded yet"},
    {20043, "A general display error occurred that requires Orvandel to terminate."},
    {22001, "Warning: Could not display building textures"},
    {22002, "Warning: Wrong building texture data"},
    {22003, "Warning: Some of the building faces are displayed\nas single color instead of textures"},
    {22005,
     "Warning: Some of the buildings include more than the supported number of vertices and will not be "
     "displayed."},
};
// Stands in for gaps in the table: 20027 lies in the range but has no row, so it gives this text.
constexpr const char* kUnknownLomixError = "UNKNOWN LOMIX ERROR           ";

// The video texts of 40201 to 40214; "%x" is the last device code.
constexpr const char* kCouldNotAddVideo = "Could not add video object";
// Shared by 40207, 40209 and 40212 to 40214, so the text alone does not tell these codes apart.
constexpr const char* kVideoRenderingFailed = "Video rendering failed. Video Error Code is %x";
// Unlike kLomixTexts, whose entries are printed through "%s", these texts are themselves the
// format. Each may hold at most one conversion, an unsigned one such as %x, because a single
// argument is passed; a literal percent sign must be doubled.
constexpr tCodeText kVideoTexts[] = {
    {40201, "Video on terrain can be used only in globe display mode"},
    {40202, "Maximum of 32 videos on terrain reached"},
    {40203, "Direct X version 9 required for video on terrain"},
    {40204, kCouldNotAddVideo},
    {40205, "Could not initialize capture device. Video Error Code is %x"},
    {40206, kCouldNotAddVideo},
    {40207, kVideoRenderingFailed},
    {40208, "Video telemetry data acquiring. Video Error Code is %x"},
    {40209, kVideoRenderingFailed},
    {40210, "Video file could not be opened"},
    {40211, "Video file could not be loaded. Video Error Code is %x"},
    {40212, kVideoRenderingFailed},
    {40213, kVideoRenderingFailed},
    {40214, kVideoRenderingFailed},
};

// Scans from the front, so rows need no order and the first of two equal codes wins. Null means no
// row; each caller picks its own fallback.
const char* Find(const tCodeText* table, size_t count, int code) {
  for (size_t i = 0; i < count; ++i)
    if (table[i].code == code) return table[i].text;
  return nullptr;
}

// Declared apart from its body because GCC does not accept the attribute after a definition's
// declarator. Text too long for g_LomixError is cut and still terminated. No argument may point
// into g_LomixError, since source and target would overlap.
void Put(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Put(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(g_LomixError, sizeof g_LomixError, format, args);
  va_end(args);
}

void DeviceText() {
  const std::string detail = GetLomixD3DError();
  // Before the engine started, and after a failed start, there is no
  // graphics manager to ask: the detail text stands alone.
  if (g_pGraphicsManager == nullptr) {
    Put("%s", detail.c_str());
    return;
  }
  int code = g_LomixD3DErrorCode.load();
  // Codes from 40000 to 50000 are the interface's own, which the graphics manager is not asked to
  // explain. A stored 40030 becomes 0 here and yields the detail text alone.
  if (code >= 40000 && code <= 50000) code = 0;
  if (code == 0) {
    Put("%s", detail.c_str());
    return;
  }
  // Zeroed first, so a manager that writes nothing leaves an empty message rather than stray stack
  // bytes.
  char message[kLomixErrorTextMax] = {};
  g_pGraphicsManager->GetErrorMessage(code, message);
  message[sizeof message - 1] = '\0';
  Put("%s \nDirectDrawError: %s ", detail.c_str(), message);
}

}  // namespace

// The ranges leave holes: 0, 10000 and 40200 all reach the last branch. Without a graphics manager
// that branch writes nothing, and the caller gets the text of an earlier call.
char* LomixGetErrorString(int code) {
  if (code >= 20000 && code <= 30000) {
    const char* text = Find(kLomixTexts, std::size(kLomixTexts), code);
    Put("%s", text != nullptr ? text : kUnknownLomixError);
  } else if (code >= 40000 && code <= 40199) {
    DeviceText();
  } else if (code >= 40201 && code <= 40299) {
    if (code == 40215) return g_LomixError;
    const char* text = Find(kVideoTexts, std::size(kVideoTexts), code);
    if (text == nullptr) {
      g_LomixError[0] = '\0';
    } else {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
      // Texts without %x ignore the surplus argument, which C permits, so one call serves the
      // whole table.
      Put(text, static_cast<unsigned>(g_LomixD3DErrorCode.load()));
#pragma GCC diagnostic pop
    }
  } else if ((code >= 1 && code <= 9999) || (code >= -9999 && code <= -1)) {
    const char* text = MPTGetErrorString(code);
    // Null must not reach "%s", where it is undefined behaviour.
    std::snprintf(g_LomixError, sizeof g_LomixError, "%s", text != nullptr ? text : "");
  } else if (g_pGraphicsManager != nullptr) {
    g_pGraphicsManager->GetErrorMessage(code, g_LomixError);
    g_LomixError[sizeof g_LomixError - 1] = '\0';
  }
  return g_LomixError;
}

// Must not return: operator new would retry the allocation and call the handler again, without end
// if no memory came free.
void LomixNewHandler() {
  static const char kMessage[] = "[BV] Out of memory. Please free more space in your hard drive.\n";
  // No allocation on the way out: memory is what ran out.
  const ssize_t written = write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
  (void)written;
  // On POSIX systems a parent process sees only the low eight bits of the status: -1023 + 1024 =
  // 1.
  std::exit(-1023);
}
