/*
 * Builds the strip of output and size settings and keeps it bound both ways to a SettingsPanel.
 * Edits made in the fields are written to the model through connectGuarded. The model reports back
 * through settingsChanged, since this widget is its listener from the constructor until the
 * destructor. Each refresh reloads every field from the model with the fields' signals blocked, so
 * a refresh is not read as an edit. A reported browser size is passed on to onBrowserSizeChanged.
 */
#include "app/SettingsPanelWidget.h"

#include "ui/ExceptionReporting.h"
#include "ui/QtText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>

#include <climits>

namespace lumivane {

namespace {

QSpinBox* makeSizeField(QWidget* parent, const char* name, int minimum, int maximum)
{
    // Browser sides run from 1 to maxBrowserSide and thumbnail sides over all of int. Because
    // setValue(0) comes after the range is set, it clamps; a browser field, for example, shows 1
    // until settingsChanged loads the model's values.
    auto* field = new QSpinBox(parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setRange(minimum, maximum);
    field->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    field->setValue(0);
    // The full integer range would make the field as wide as ten digits.
    field->setMinimumWidth(64);
    field->setMaximumWidth(90);
    return field;
}

// The label names its field, for the eye and for a screen reader alike.
QLabel* label(QWidget* parent, const char* text, QWidget* field)
{
    auto* result = new QLabel(QString::fromLatin1(text), parent);
    // The buddy ties the label to its field, and the field's accessible name is the label text,
    // such as "Browser Width:".
    result->setBuddy(field);
    field->setAccessibleName(result->text());
    return result;
}

} // namespace

SettingsPanelWidget::SettingsPanelWidget(SettingsPanel& settings, QWidget* parent)
    : QWidget(parent)
    , edtFolder(new QLineEdit(this))
    , bsSkinButton6(new QPushButton(QStringLiteral("Browse"), this))
    , speBrowserX(makeSizeField(this, "speBrowserX", 1, maxBrowserSide))
    , speBrowserY(makeSizeField(this, "speBrowserY", 1, maxBrowserSide))
    , speThumbX(makeSizeField(this, "speThumbX", INT_MIN, INT_MAX))
    , speThumbY(makeSizeField(this, "speThumbY", INT_MIN, INT_MAX))
    , chkKeepAspectRatio(new QCheckBox(QStringLiteral("Keep aspect radio"), this))
    , chkSkip(new QCheckBox(QStringLiteral("Skip existing"), this))
    , cbxExt(new QComboBox(this))
    , cbxType(new QComboBox(this))
    , m_settings(settings)
{
    // The fixed height keeps the panel's size when the main page hands spare height to its inner
    // pages.
    setFixedHeight(104);
    edtFolder->setObjectName(QStringLiteral("edtFolder"));
    bsSkinButton6->setObjectName(QStringLiteral("bsSkinButton6"));
    chkKeepAspectRatio->setObjectName(QStringLiteral("chkKeepAspectRatio"));
    chkSkip->setObjectName(QStringLiteral("chkSkip"));
    cbxExt->setObjectName(QStringLiteral("cbxExt"));
    // These are the same three extensions RunSettings::ext names; the combo sends them to the
    // model and shows them back by text.
    cbxExt->addItems({QStringLiteral("jpg"), QStringLiteral("gif"), QStringLiteral("bmp")});
    cbxType->setObjectName(QStringLiteral("cbxType"));
    // cbxType works by index: 0 and 1 go to setLinkType as numbers, so reordering these items
    // changes what a stored linkType means.
    cbxType->addItems({QStringLiteral("Automatic Alphanumeric ID"), QStringLiteral("URL Address")});

    // The grid has three rows. The folder row spans columns 1 to 6, and the empty column 4
    // stretches, pushing the Export and file-name fields to the right.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(8, 4, 8, 4);
    grid->setVerticalSpacing(4);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(edtFolder, 1);
    folderRow->addWidget(bsSkinButton6);
    folderRow->addSpacing(12);
    folderRow->addWidget(chkKeepAspectRatio);
    folderRow->addWidget(chkSkip);
    grid->addWidget(label(this, "Output folder:", edtFolder), 0, 0);
    grid->addLayout(folderRow, 0, 1, 1, 6);
    grid->addWidget(label(this, "Browser Width:", speBrowserX), 1, 0);
    grid->addWidget(speBrowserX, 1, 1);
    grid->addWidget(label(this, "Browser Height:", speBrowserY), 1, 2);
    grid->addWidget(speBrowserY, 1, 3);
    grid->addWidget(label(this, "Export as:", cbxExt), 1, 5);
    grid->addWidget(cbxExt, 1, 6);
    grid->addWidget(label(this, "Thumbnail Width:", speThumbX), 2, 0);
    grid->addWidget(speThumbX, 2, 1);
    grid->addWidget(label(this, "Thumbnail Height:", speThumbY), 2, 2);
    grid->addWidget(speThumbY, 2, 3);
    grid->addWidget(label(this, "Generate File Name From:", cbxType), 2, 5);
    grid->addWidget(cbxType, 2, 6);
    grid->setColumnStretch(4, 1);
    describeFields();

    // The widget is registered as the listener and then shows the model's current values once,
    // before any edit is connected.
    m_settings.setListener(this);
    settingsChanged();
    connectEdits();
}

SettingsPanelWidget::~SettingsPanelWidget()
{
    // Unregistering stops the model from calling a destroyed widget.
    m_settings.setListener(nullptr);
}

// What a label alone does not say.
void SettingsPanelWidget::describeFields()
{
    edtFolder->setAccessibleDescription(QStringLiteral("Where the thumbnails are written"));
    bsSkinButton6->setAccessibleDescription(QStringLiteral("Choose the output folder"));
    speBrowserX->setAccessibleDescription(QStringLiteral("Width of the captured page, in pixels"));
    speBrowserY->setAccessibleDescription(QStringLiteral("Height of the captured page, in pixels"));
    speThumbY->setAccessibleDescription(
        QStringLiteral("Follows the thumbnail width while Keep aspect radio is ticked"));
    chkSkip->setAccessibleDescription(
        QStringLiteral("Rows whose thumbnail file exists are not captured again"));
    cbxType->setAccessibleDescription(QStringLiteral("How a row's thumbnail file is named"));
}

void SettingsPanelWidget::connectEdits()
{
    // textEdited fires only for typing, not for setText. The text is converted back with the
    // encoding eightBitEncodingOf picks from the current folder.
    connectGuarded(edtFolder, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_settings.setFolder(fromQt(text, eightBitEncodingOf(m_settings.folder())));
    });
    // valueChanged also fires on setValue, which is why settingsChanged blocks these fields'
    // signals.
    connectGuarded(speBrowserX, &QSpinBox::valueChanged, this,
        [this](int value) { m_settings.setBrowserX(value); });
    connectGuarded(speBrowserY, &QSpinBox::valueChanged, this,
        [this](int value) { m_settings.setBrowserY(value); });
    connectGuarded(speThumbX, &QSpinBox::valueChanged, this,
        [this](int value) { m_settings.setThumbX(value); });
    connectGuarded(speThumbY, &QSpinBox::valueChanged, this,
        [this](int value) { m_settings.setThumbY(value); });
    // clicked, unlike toggled, is not emitted by setChecked, so only the user's clicks reach the
    // model.
    connectGuarded(chkKeepAspectRatio, &QCheckBox::clicked, this,
        [this](bool checked) { m_settings.setKeepAspectRatio(checked); });
    connectGuarded(
        chkSkip, &QCheckBox::clicked, this, [this](bool checked) { m_settings.setSkip(checked); });
    connectGuarded(cbxExt, &QComboBox::currentTextChanged, this,
        [this](const QString& text) { m_settings.setExt(fromQt(text)); });
    connectGuarded(cbxType, &QComboBox::currentIndexChanged, this,
        [this](int index) { m_settings.setLinkType(index); });
    connectGuarded(
        bsSkinButton6, &QPushButton::clicked, this, &SettingsPanelWidget::bsSkinButton6Click);
}

void SettingsPanelWidget::bsSkinButton6Click()
{
    // The dialog opens at the current folder. Cancel returns an empty string and leaves the folder
    // as it was.
    const QString folder = QFileDialog::getExistingDirectory(
        this, QStringLiteral("Select folder"), toQt(m_settings.folder()));
    if (!folder.isEmpty())
        m_settings.setFolder(fromQt(folder));
}

void SettingsPanelWidget::settingsChanged()
{
    // Showing a value must not feed it back as an edit.
    if (m_showing)
        return;
    m_showing = true;
    // Every field's signals stay blocked until the method returns.
    const QSignalBlocker blockers[] = {QSignalBlocker(edtFolder), QSignalBlocker(speBrowserX),
        QSignalBlocker(speBrowserY), QSignalBlocker(speThumbX), QSignalBlocker(speThumbY),
        QSignalBlocker(chkKeepAspectRatio), QSignalBlocker(chkSkip), QSignalBlocker(cbxExt),
        QSignalBlocker(cbxType)};
    // The text is replaced only when it differs, because setText moves the cursor to the end and
    // would disturb typing when the model reports that same edit back.
    if (edtFolder->text() != toQt(m_settings.folder()))
        edtFolder->setText(toQt(m_settings.folder()));
    speBrowserX->setValue(m_settings.browserX());
    speBrowserY->setValue(m_settings.browserY());
    speThumbX->setValue(m_settings.thumbX());
    speThumbY->setValue(m_settings.thumbY());
    // While the model says the height is not editable, it still shows the model's value but takes
    // no input or focus. The field's description ties this to Keep aspect radio.
    speThumbY->setReadOnly(!m_settings.thumbYEditable());
    speThumbY->setEnabled(m_settings.thumbYEditable());
    chkKeepAspectRatio->setChecked(m_settings.keepAspectRatio());
    chkSkip->setChecked(m_settings.skip());
    // setCurrentText selects the item with this text; a text not in the list leaves the current
    // choice unchanged.
    cbxExt->setCurrentText(toQt(m_settings.ext()));
    cbxType->setCurrentIndex(m_settings.linkType());
    m_showing = false;
}

void SettingsPanelWidget::browserSizeChanged(int width, int height)
{
    // The size is passed on only when the window has set a callback.
    if (onBrowserSizeChanged)
        onBrowserSizeChanged(width, height);
}

} // namespace lumivane
