/*
 * Holds the one installed Platform pointer. ScopedPlatform swaps an instance in and puts the
 * previous one back when destroyed, so installs nest the way scopes do.
 */
#include "sysinfo/platform.h"

#include <stdexcept>

namespace {
Platform* installed = nullptr;
}

Platform& Platform::Current() {
  if (installed) return *installed;
  throw std::logic_error("no platform installed");
}

ScopedPlatform::ScopedPlatform(Platform& platform) : previous_(installed) { installed = &platform; }

ScopedPlatform::~ScopedPlatform() { installed = previous_; }
