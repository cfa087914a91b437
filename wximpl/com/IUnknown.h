// IUnknown: the platform layer's marker type for "any object". It has no
// members and no virtual operations: interfaces derive from it so that a
// pointer of any of them can be handed through a parameter typed IUnknown*
// and turned back into the known type by the receiver (static_cast).
// Reference counting and interface queries live in CLightObject, not here.
#pragma once

class IUnknown {};
