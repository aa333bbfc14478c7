/*
 * A plain-text label styled as a link. It hands its URL to an opener, which is the desktop's
 * handler unless replaced, on a left click released inside it or on Return, Enter or Space.
 */
#include "ui/LinkLabel.h"

#include "ui/QtText.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace lumivane {

LinkLabel::LinkLabel(QWidget* parent)
    : QLabel(parent)
    , m_opener(openWithDesktop)
{
    // With plain text, a caption is shown as typed and never read as markup.
    setTextFormat(Qt::PlainText);
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    setCursor(Qt::PointingHandCursor);
}

void LinkLabel::setCaption(const std::string& caption)
{
    setText(toQt(caption));
    // A link without a caption is not shown: the keyboard passes it by.
    setFocusPolicy(caption.empty() ? Qt::NoFocus : Qt::TabFocus);
}

void LinkLabel::setUrl(const std::string& url)
{
    m_url = url;
}

void LinkLabel::setOpener(UrlOpener opener)
{
    m_opener = std::move(opener);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    // Nothing happens without an opener, for example after setOpener with an empty function. An
    // empty URL is still passed on, and openWithDesktop ignores it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())
        && m_opener)
        m_opener(m_url);
}

void LinkLabel::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // Unlike ClickLabel, the keys are consumed only when an opener exists; otherwise they reach
    // QLabel.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && m_opener) {
        m_opener(m_url);
        return;
    }
    QLabel::keyPressEvent(event);
}

} // namespace lumivane
