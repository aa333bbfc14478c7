#pragma once

#include "urllist/StatusPanels.h"

namespace lumivane::test {

/// Status panels that show nothing, for list code run without a window.
class NoStatusPanels : public StatusPanels {
public:
    void setTotalText(const std::string&) override { }
    void setDoneText(const std::string&) override { }
    void setSuccessText(const std::string&) override { }
    void setErrorText(const std::string&) override { }
};

} // namespace lumivane::test
