#pragma once

#include "tests/snapshot/LoopbackServer.h"

namespace lumivane::test {

/// Test pages on 127.0.0.1: /page/RRGGBB (a page of that colour with a heading), /missing (404 with
/// a body), /hang (starts an answer and never finishes it), /alert (calls alert() before it shows
/// its colour), /slow/RRGGBB (a colour page that takes slowPageMs, or its ?ms=N, to answer) and
/// /moves-on (a ff00ff page that goes on to /slow/00ff00 by script 200 ms after it loaded),
/// /endless (a chunked answer that sends a little more every 100 ms and never ends); hostile pages:
/// /spin/RRGGBB (a colour page whose script never yields once it has loaded) and /grow (a page
/// that allocates memory without end), /grows-later/RRGGBB (a colour page that begins to
/// allocate without end 1.5 s after it loaded). Pages that bring no document or act after they
/// loaded: /stops/RRGGBB (a colour page that calls window.stop()), /download (a zip file served as
/// an attachment), /clicks-mail (a 00ffff page that clicks a mailto: link by script after it
/// loaded), /rotating (a ffff00 page whose small iframe changes its address every 300 ms);
/// /cookie/set sets a cookie and storage, /cookie/show is green when it finds none, else red.
class TestSite : public LoopbackServer {
public:
    static constexpr int slowPageMs = 1500;

    TestSite();
};

} // namespace lumivane::test
