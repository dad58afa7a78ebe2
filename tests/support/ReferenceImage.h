#pragma once

#include <string>

#include "platform/Surface.h"

namespace vk::test {

// Compares the shown page, colour for colour as it appears on screen, with
// the reviewed image tests/reference/<name>.png. With VELKRANE_UPDATE_REFERENCES=1
// in the environment it writes that image instead. On a difference it writes
// <name>.actual.png under the working directory and fails the test with the
// number of differing pixels and the first of them.
void expectMatchesReference(const Surface& surface, const std::string& name);

} // namespace vk::test
