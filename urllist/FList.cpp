/*
 * Builds the import dialog and connects its buttons. Browse fills the file field; Load File and
 * Load List replace the list through loadListFile or loadTypedList, using the link type m_linkType
 * gives at that moment, and then close the dialog. Every handler goes through connectGuarded, so
 * an exception reaches the exception reporting instead of Qt's event loop.
 */
#include "urllist/FList.h"

#include "ui/ExceptionReporting.h"
#include "ui/QtText.h"
#include "ui/WindowPlacement.h"
#include "urllist/DialogParts.h"
#include "urllist/ListFormatRadios.h"
#include "urllist/UrlListImport.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumivane {

// CustomizeWindowHint with only WindowTitleHint keeps a title bar without a close button; together
// with the swallowed Escape, this leaves the load buttons as the way out.
TfrmList::TfrmList(UrlList& list, LinkTypeSource linkType, StatusPanels& panels,
    std::string programFolder, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_list(list)
    , m_linkType(std::move(linkType))
    , m_panels(panels)
    , m_programFolder(std::move(programFolder))
{
    setObjectName(QStringLiteral("frmList"));
    setWindowTitle(QStringLiteral("Choose your way to to enter your URL List"));
    // centreOnScreen works from the window's current geometry, so it runs last, after the fixed
    // size is set.
    setFixedSize(516, 393);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buildFileSection());
    layout->addLayout(buildTypedSection());
    centreOnScreen(*this);
}

QLayout* TfrmList::buildFileSection()
{
    auto* section = new QVBoxLayout;
    section->addLayout(sectionHeading(QStringLiteral(" Load URL List from file: ")));
    section->addWidget(new QLabel(QStringLiteral("File format:")));
    // btnLoadFileClick reads m_formats, so it must exist before any click.
    m_formats = new ListFormatRadios(this);
    section->addWidget(m_formats);
    section->addWidget(
        new QLabel(QStringLiteral("The file should be text file and one URL per line.")));

    auto* fileRow = new QHBoxLayout;
    edtURLFile = new QLineEdit(this);
    edtURLFile->setObjectName(QStringLiteral("edtURLFile"));
    fileRow->addWidget(edtURLFile, 1);
    auto* browse = plainButton(QStringLiteral("Browse"), "btnBrowse", this);
    connectGuarded(browse, &QPushButton::clicked, this, &TfrmList::btnBrowseClick);
    fileRow->addWidget(browse);
    auto* loadFile = plainButton(QStringLiteral("Load File"), "btnLoadFile", this);
    connectGuarded(loadFile, &QPushButton::clicked, this, &TfrmList::btnLoadFileClick);
    fileRow->addWidget(loadFile);
    section->addLayout(fileRow);
    return section;
}

QLayout* TfrmList::buildTypedSection()
{
    auto* section = new QVBoxLayout;
    section->addLayout(sectionHeading(QStringLiteral("Type URL List:")));
    section->addWidget(
        new QLabel(QStringLiteral("Enter URL List in the text box below. One URL per line.")));
    memList = new QPlainTextEdit(this);
    memList->setObjectName(QStringLiteral("memList"));
    memList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    section->addWidget(memList, 1);
    auto* loadList = plainButton(QStringLiteral("Load List"), "btnLoadList", this);
    connectGuarded(loadList, &QPushButton::clicked, this, &TfrmList::btnLoadListClick);
    section->addWidget(loadList, 0, Qt::AlignRight);
    return section;
}

void TfrmList::btnBrowseClick()
{
    // The chooser opens in the program folder with no file name. A cancel returns an empty text
    // and leaves the field unchanged.
    const QString path
        = chooseFile(this, QStringLiteral("Open file"), toQt(m_programFolder), QString(), false);
    if (!path.isEmpty())
        edtURLFile->setText(path);
}

void TfrmList::btnLoadFileClick()
{
    // The dialog closes even when reading fails; the error goes on to the reporting.
    try {
        // The link type is read when the button is clicked, not when the dialog is built.
        loadListFile(
            m_list, m_panels, fromQt(edtURLFile->text()), m_formats->format(), m_linkType());
    } catch (...) {
        // The rethrown exception goes on to the guard that connectGuarded installed, which reports
        // it after the dialog has been accepted.
        accept();
        throw;
    }
    accept();
}

void TfrmList::btnLoadListClick()
{
    // The plain-text box gives each typed line whole, however it is wrapped on screen.
    loadTypedList(m_list, m_panels, fromQt(memList->toPlainText()), m_linkType());
    // The dialog is accepted only when loadTypedList returns. If it throws, the dialog stays open
    // and the error is reported.
    accept();
}

void TfrmList::keyPressEvent(QKeyEvent* event)
{
    // Escape is accepted and dropped, so QDialog never rejects the dialog with it.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace lumivane
