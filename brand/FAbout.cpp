#include "brand/FAbout.h"

#include "brand/BrandProfile.h"
#include "brand/ProgramVersion.h"
#include "ui/QtText.h"
#include "ui/WindowPlacement.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumivane {

TfrmAbout::TfrmAbout(const BrandProfile& profile, QWidget* parent)
    : QDialog(parent)
{
    // Must run first, because the connect and FormCreate below use the widgets it creates.
    buildWindow();
    connect(editAbout, &QPushButton::clicked, this, &QDialog::accept);
    FormCreate(profile);
}

void TfrmAbout::buildWindow()
{
    setObjectName(QStringLiteral("frmAbout"));
    // A dialog border without border icons; a window manager offers maximise
    // and minimise for any window that can change size, so this one cannot.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
        | Qt::MSWindowsFixedSizeDialogHint);
    // Fixed at 368 by 211 pixels, which together with the flags above rules out resizing.
    setFixedSize(368, 211);

    lblProductName = new QLabel(this);
    lblProductName->setObjectName(QStringLiteral("lblProductName"));
    // A copy of the label's own font with bold set, so the family and size stay as the style gives
    // them.
    QFont bold = lblProductName->font();
    bold.setBold(true);
    lblProductName->setFont(bold);
    lblProductVersion = new QLabel(this);
    lblProductVersion->setObjectName(QStringLiteral("lblProductVersion"));
    lblCopyright1 = new QLabel(this);
    lblCopyright1->setObjectName(QStringLiteral("lblCopyright1"));
    // Brand texts are shown as written, even when they look like markup.
    for (QLabel* label : {lblProductName, lblProductVersion, lblCopyright1})
        label->setTextFormat(Qt::PlainText);

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("panAbout"));
    memAbout = new QPlainTextEdit(panel);
    memAbout->setObjectName(QStringLiteral("memAbout"));
    memAbout->setReadOnly(true);
    memAbout->setFrameShape(QFrame::NoFrame);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(memAbout);

    editAbout = new QPushButton(QStringLiteral("Ok"), this);
    editAbout->setObjectName(QStringLiteral("editAbout"));
    // As the default button it is triggered by Enter anywhere in the dialog.
    editAbout->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(editAbout);
    buttons->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(lblProductName);
    layout->addWidget(lblProductVersion);
    layout->addWidget(lblCopyright1);
    // The text panel takes all spare height; the labels and the button row keep their natural
    // height.
    layout->addWidget(panel, 1);
    layout->addLayout(buttons);
}

void TfrmAbout::FormCreate(const BrandProfile& profile)
{
    // An empty ApplicationName gives the title "About ...".
    setWindowTitle(toQt("About " + profile.ApplicationName + "..."));
    lblProductName->setText(toQt(profile.ApplicationName));
    lblProductVersion->setText(toQt(std::string("Product Version: ") + programVersion));
    lblCopyright1->setText(
        toQt("Copyright (c) " + profile.CopyrightYears + " " + profile.CopyrightCompany));
    // The record keeps the profile's CR LF line breaks; the memo shows one line per line.
    QString about = toQt(profile.AboutText);
    // CR LF is replaced before a lone CR, so a CR LF pair becomes one line break, not two.
    about.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    about.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    memAbout->setPlainText(about);
}

void TfrmAbout::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    centreOnScreen(*this);
}

} // namespace lumivane
