#pragma once

#include <string>

class QWebEngineLoadingInfo;

namespace lumivane {

/// Why a load failed, never empty: "HTTP <status>" for an error status, else
/// the engine's text with its error number.
std::string loadFailureText(const QWebEngineLoadingInfo& info);

/// The main document's HTTP status; 0 when it came from no HTTP answer.
int httpStatusOf(const QWebEngineLoadingInfo& info);

} // namespace lumivane
