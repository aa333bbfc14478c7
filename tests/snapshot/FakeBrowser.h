#pragma once

#include "platform/Error.h"
#include "snapshot/WebBrowser.h"

#include <string>
#include <vector>

namespace lumivane::test {

/// A browser that loads nothing: the test says when a page is complete.
class FakeBrowser : public WebBrowser {
public:
    void Navigate(const std::string& url) override
    {
        // As the real engine, an empty address is no address.
        if (url.empty())
            throw Error("Cannot navigate to \"" + url + "\"");
        navigations.push_back(url);
        readyState = 1;
    }
    void Refresh() override { }
    void Stop() override { ++stops; }
    void GoBack() override { }
    void GoForward() override { }
    WebDocument* Document() override { return nullptr; }
    int ReadyState() const override { return readyState; }
    std::string LocationURL() const override
    {
        return navigations.empty() ? std::string() : navigations.back();
    }
    bool Busy() const override { return readyState != readyStateComplete; }
    std::string failureReason() const override { return failure; }

    void complete() { readyState = readyStateComplete; }

    std::vector<std::string> navigations;
    int readyState = 0;
    int stops = 0;
    std::string failure;
};

} // namespace lumivane::test
