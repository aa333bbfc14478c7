#pragma once

#include "LoopbackServer.h"
#include "tests/support/WaitFor.h"

namespace lumivane::test {

/// Test pages on 127.0.0.1:
///   /colour/RRGGBB  a page of that background colour with a black block
///   /missing        404 with a body
///   /hang           never answers until the server stops
///   /popups         a page that raises dialogs and opens windows
///   /frame-error    a page whose iframe cannot load
///   /settles/NAME   pages whose final picture comes after their main load
///   /late/image, /late/font, /late/colour, /late/script   resources that take lateMs to answer
///   /download       a zip file served as an attachment
///   /pdf            a PDF of one red page
///   /stops-red      a red page titled "Red" that calls window.stop()
///   /titled         a green page titled "Green & good"
///   /events         an event stream that stays open
///   /events/RRGGBB  an event stream whose one message, the colour, comes after streamMessageMs
///   /cookie/set     a page that sets cookies and storage
///   /cookie/header  a page that sets a cookie by its header only
///   /cookie/show    green when it finds no cookie or storage, else red
class LocalServer : public LoopbackServer {
public:
    static constexpr int lateMs = 800;
    static constexpr int streamMessageMs = 300;

    LocalServer();
};

} // namespace lumivane::test
