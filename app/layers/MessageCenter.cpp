/*
 * Joins owner and serial with an underscore, so 12 and 5 notify as "12_5", and sends null text as
 * empty.
 */
#include "app/layers/MessageCenter.h"

#include <string>

#include "app/base/services/AppServices.h"

void CMessageCenter::DisplayMessage(unsigned long owner, unsigned long serial, const char* text) {
  const std::string key = std::to_string(owner) + "_" + std::to_string(serial);
  AppServices().NotifyMessage(key.c_str(), text ? text : "");
}
