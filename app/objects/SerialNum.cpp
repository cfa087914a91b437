#include "app/objects/SerialNum.h"

unsigned long CSerialNum::m_nSerialGenerator = 0;
unsigned long CSerialNum::m_nSerialAdjust = 0;
