// The C runtime's multibyte string comparison. The program's text is single-byte Windows-1252,
// which has no lead bytes, so a multibyte comparison is a byte-by-byte one: case-sensitive,
// bytes compared as unsigned values.
#pragma once

#include "platform/kernel/Win32Types.h"

// What _mbscmp gives when an argument is missing.
#define _NLSCMPERROR 2147483647

// _mbscmp: less than, equal to or greater than 0 as `a` sorts before, equal to or after `b`;
// _NLSCMPERROR when either is nullptr.
int _mbscmp(const unsigned char* a, const unsigned char* b);
