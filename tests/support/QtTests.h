#pragma once

namespace lumivane::test {

/// Runs the linked GUI tests under the program's own application object, so an exception
/// escaping a slot reaches the exception reporting as it does in the program. An unexpected
/// report fails the test instead of opening a modal dialog. For a test main.
int runQtTests(int& argc, char** argv);

} // namespace lumivane::test
