// The process's fixed frame time. A page run by the host with the
// environment variable below set to a step in seconds (within the bounds)
// sees every frame last exactly that step, however busy the machine is: the
// view moves by it (the application's frame clock) and the engine's own
// timed effects, the terrain's texture fade-in and the labels' exposure,
// advance by it too, so the same frames draw the same pictures. Unset,
// empty, malformed or out of bounds: frames are timed by the clock.
#pragma once

// The frame time's bounds (seconds).
constexpr double kMinFrameSeconds = 0.001;
constexpr double kMaxFrameSeconds = 0.3;

constexpr const char* kFrameSecondsVariable = "ORVANDEL_FRAME_SECONDS";

// The step a value of that variable names, or 0 when it names none.
double FixedFrameSecondsFor(const char* seconds);

// The step the process's environment names (read once), or 0.
double ProcessFixedFrameSeconds();
