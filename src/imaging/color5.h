#pragma once
// TColor5 lives in imaging/color.h with the colour functions; this header stays for the files that
// name it directly.

#include "imaging/color.h"
