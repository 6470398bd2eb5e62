// The scratch machine and its helpers now live in the shared test support
// (support/scratch_machine.h); this name stays for tests that still use it.
#pragma once

#include "support/scratch_machine.h"
