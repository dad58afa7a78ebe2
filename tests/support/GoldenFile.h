#pragma once

#include <string>

namespace vk::test {

// Compares text byte for byte with the reviewed file tests/golden/<name>.
// With VELKRANE_UPDATE_GOLDEN=1 in the environment it writes that file
// instead, to be read over before it is committed. On a difference it writes
// <name>.actual under the working directory and fails with the first line
// that differs.
void expectMatchesGolden(const std::string& actual, const std::string& name);

} // namespace vk::test
