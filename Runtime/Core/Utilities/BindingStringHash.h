#pragma once
// The string hash that keys animation curve bindings: the ELF hash over the
// bytes before the terminating zero, each byte taken as signed (0x80 to
// 0xFF add -128 to -1). Stable across runs and platforms.

#include <cstdint>

uint32_t BindingStringHash(const char* text);
