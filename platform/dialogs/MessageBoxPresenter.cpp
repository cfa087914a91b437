/*
 * Holds the one installed presenter, empty at first; the getter returns a reference to it, so a
 * later set changes what that reference sees.
 */
#include "platform/dialogs/MessageBoxPresenter.h"

#include <utility>

namespace {

MessageBoxPresenter& Installed() {
  static MessageBoxPresenter presenter;
  return presenter;
}

}  // namespace

void SetMessageBoxPresenter(MessageBoxPresenter presenter) { Installed() = std::move(presenter); }

const MessageBoxPresenter& GetMessageBoxPresenter() { return Installed(); }
