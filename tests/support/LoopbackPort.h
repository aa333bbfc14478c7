#pragma once

namespace lumivane::test {

/// A port on 127.0.0.1 that nothing listens on: the system picked it for a socket that is
/// closed again. A connection to it is refused; a server may bind it.
int unusedLoopbackPort();

} // namespace lumivane::test
