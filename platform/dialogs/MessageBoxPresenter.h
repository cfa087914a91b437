// The seam through which message boxes are shown. The platform layer's
// message box turns its caller's style into the toolkit's message-dialog
// style and hands the text, the caption and that style to the presenter,
// which answers with the toolkit's id of the button pressed. The host and
// tests may install a presenter of their own; with none installed the layer
// shows the toolkit's dialog (or, without a display, answers by itself).
// Threads: the browser's thread only.
#pragma once

#include <functional>

// text and caption are 8-bit texts; style is the toolkit's dialog style.
using MessageBoxPresenter = std::function<int(const char* text, const char* caption, long style)>;

// Installs a presenter; an empty one restores the layer's default.
void SetMessageBoxPresenter(MessageBoxPresenter presenter);
// The installed presenter, empty when the default serves.
const MessageBoxPresenter& GetMessageBoxPresenter();
