// <windows.h> for the Win32 implementations of the platform. Several of the
// platform's own names (CreateFileMapping, FindResource, ...) are macros of
// that header that pick the A or W form; they are undone here, so that a
// name of the platform means the same in every file of the program. The
// code here calls the W functions by their W names. The headers that need
// <windows.h> before them are included here too, in that order.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// After <windows.h>, which they need before them.
#include <dpapi.h>
#include <shellapi.h>

#undef CreateFileMapping
#undef FindResource
#undef CreateMutex
#undef GetEnvironmentVariable
#undef CreateDirectory
#undef RemoveDirectory
#undef MoveFileEx
#undef DeleteFile
#undef GetFileAttributes
#undef SetFileAttributes
