#include "ui/SkinMessageDialog.h"

#include "ui/QtText.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

namespace lumivane {

SkinMessageDialog::SkinMessageDialog(QWidget* parent)
    : m_parent(parent)
{
}

MessageResult SkinMessageDialog::show(
    const std::string& text, MessageKind kind, MessageButtons buttons)
{
    QMessageBox box(m_parent);
    // The main window's caption names the brand; the executable's name does not.
    box.setWindowTitle(
        m_parent ? m_parent->window()->windowTitle() : QApplication::applicationDisplayName());
    // A message may quote a page's address or title: never markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(toQt(text));
    box.setIcon(kind == MessageKind::Warning ? QMessageBox::Warning : QMessageBox::Information);
    if (buttons == MessageButtons::OkCancel) {
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setEscapeButton(QMessageBox::Cancel);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    box.setDefaultButton(QMessageBox::Ok);
    return box.exec() == QMessageBox::Ok ? MessageResult::Ok : MessageResult::Cancel;
}

} // namespace lumivane
