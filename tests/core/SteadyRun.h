#pragma once

// Kept for suites that still include it from here.
#include "support/SteadyRun.h"
