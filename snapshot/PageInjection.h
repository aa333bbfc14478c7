#pragma once

#include "snapshot/CosmeticFilter.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

class QUrl;
class QWebEngineScript;

namespace lumivane {

/// The style sheet put into every document for a capture: each hidden
/// selector as a rule of its own, so one the engine cannot parse voids no
/// other, then the user's CSS.
QString captureStyleSheet(const std::vector<std::string>& hide, const std::string& style);

/// The scripts that put the capture's changes into every document, in the
/// order they must run; none when there is nothing to put in. The style
/// sheet is adopted by the document before its first paint, where the
/// page's own scripts cannot see it; with filter lists, their generic rules
/// join it there unless an exception spares the document, but those that
/// need a class, an id or an attribute only once an element carries it,
/// when the document is parsed and whenever a script adds or changes an
/// element (thousands of rules matched against every element cost more than
/// the page); the rules scoped to its host when scopedHidingCall brings
/// them. Each document collapses its frames that collapseFrameCall names. The user's
/// script runs in the page's own world when the document has loaded, so
/// what it starts is waited for like the page's own work; what went wrong
/// is left for scriptWarningCall.
QList<QWebEngineScript> captureScripts(
    const QString& styleSheet, const QString& userScript, const CosmeticFilter* lists = nullptr);

/// Collapses the frames that show `url`, whose load was blocked, in the
/// page's every document, so no error page shows in their place; runs in
/// the top document, in the world of captureScripts.
QString collapseFrameCall(const QUrl& url);

/// Gives the documents of `hosts` (a page's own and its frames') the lists'
/// rules scoped to their domains; runs in the top document, in the world of
/// captureScripts, once the page has loaded. Empty when no host has any.
QString scopedHidingCall(const CosmeticFilter& lists, const QStringList& hosts);

/// Asks a page what went wrong with the user's script: a text, empty when
/// it ran without an error.
QString scriptWarningCall();

} // namespace lumivane
