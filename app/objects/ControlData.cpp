/*
 * Defines the controls' virtual destructor, which has nothing of its own to release.
 */
#include "app/objects/ControlData.h"

CControlData::~CControlData() = default;
