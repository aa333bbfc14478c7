/*
 * Builds the dialog that adds one URL: a line edit prefilled with the given URL, an Ok button that
 * passes its text and the current link type to addUrl and then closes, and a Cancel button that
 * rejects. Escape is swallowed, so the keyboard cannot reject the dialog.
 */
#include "urllist/FURL.h"

#include "ui/ExceptionReporting.h"
#include "ui/QtText.h"
#include "ui/WindowPlacement.h"
#include "urllist/DialogParts.h"
#include "urllist/UrlListImport.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumivane {

TfrmAddUrl::TfrmAddUrl(UrlList& list, LinkTypeSource linkType, StatusPanels& panels,
    const std::string& url, QWidget* parent)
    : QDialog(parent)
    , m_list(list)
    , m_linkType(std::move(linkType))
    , m_panels(panels)
{
    setObjectName(QStringLiteral("frmAddUrl"));
    setWindowTitle(QStringLiteral("Add url"));
    setFixedSize(445, 98);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Target URL to Snap:")));
    edtURL = new QLineEdit(toQt(url), this);
    edtURL->setObjectName(QStringLiteral("edtURL"));
    edtURL->setFixedWidth(417);
    edtURL->setMaxLength(longestUrl);
    layout->addWidget(edtURL);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = plainButton(QStringLiteral("Ok"), "btnOk", this);
    connectGuarded(ok, &QPushButton::clicked, this, &TfrmAddUrl::btnOkClick);
    buttons->addWidget(ok);
    auto* cancel = plainButton(QStringLiteral("Cancel"), "btnCancel", this);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // Focus starts in the field, so the prefilled URL can be edited at once.
    edtURL->setFocus();
    centreOnScreen(*this);
}

void TfrmAddUrl::btnOkClick()
{
    // The text is converted back as UTF-8, fromQt's default. If addUrl throws, accept is skipped
    // and the dialog stays open.
    addUrl(m_list, m_panels, fromQt(edtURL->text()), m_linkType());
    accept();
}

void TfrmAddUrl::keyPressEvent(QKeyEvent* event)
{
    // Escape is consumed here, so QDialog's default reject never runs.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace lumivane
