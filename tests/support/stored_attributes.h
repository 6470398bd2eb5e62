// Test support: whether the machine keeps DOS attributes of their own for a
// host file, where a test checks that a plain one is never even written.
#pragma once

#include <filesystem>

namespace kestrova::testing_support {

/// True when the emulated machine stores attributes of their own for PATH
/// (the "user.DOSATTRIB" extended attribute on Linux). Windows keeps every
/// file's attributes itself, so there is nothing to ask: asking ends the
/// test program, and a test that asks is left out of the Windows run
/// (tests/windows_tests.cmake).
bool HasStoredAttributes(const std::filesystem::path& path);

}  // namespace kestrova::testing_support
