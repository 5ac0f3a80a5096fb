// SPDX-License-Identifier: GPL-3.0-or-later
// <windows.h> as every Windows source of the program takes it: without the
// rarely used parts, and without the min and max macros that would break
// std::min and std::max.
#pragma once

#ifndef _WIN32
#error "base/win32.h is for Windows builds only"
#endif

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
