#pragma once

#include <QList>
#include <QString>

#include <string>
#include <vector>

class QWebEngineScript;

namespace lumivane {

/// The style sheet put into every document for a capture: each hidden
/// selector as a rule of its own, so one the engine cannot parse voids no
/// other, then the user's CSS.
QString captureStyleSheet(const std::vector<std::string>& hide, const std::string& style);

/// The scripts that put the capture's changes into every document, in the
/// order they must run; none when there is nothing to put in. The style
/// sheet is adopted by the document before its first paint, where the
/// page's own scripts cannot see it. The user's script runs in the page's
/// own world when the document has loaded, so what it starts is waited for
/// like the page's own work; what went wrong is left for scriptWarningCall.
QList<QWebEngineScript> captureScripts(const QString& styleSheet, const QString& userScript);

/// Asks a page what went wrong with the user's script: a text, empty when
/// it ran without an error.
QString scriptWarningCall();

} // namespace lumivane
