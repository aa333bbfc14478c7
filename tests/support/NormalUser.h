#pragma once

#include <string>

namespace lumivane::test {

/// Tests of file permissions need a user the permissions apply to; root
/// passes them all. Run as root, the process becomes "nobody" for good and
/// gets its own HOME and runtime folder. Call before anything else starts.
/// Returns why it could not, or empty.
std::string becomeNormalUser();

/// What becomeNormalUser returned, for the tests to skip on.
const std::string& normalUserProblem();

} // namespace lumivane::test
