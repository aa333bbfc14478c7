#pragma once

#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

namespace lumivane {

/// Small makers of the main window's controls, each named as the program refers to it.
template <typename Widget> Widget* named(Widget* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

inline QPushButton* button(QWidget* parent, const char* name, const char* caption)
{
    return named(new QPushButton(QString::fromLatin1(caption), parent), name);
}

inline QToolButton* iconButton(
    QWidget* parent, const char* name, const char* hint, QStyle::StandardPixmap icon)
{
    auto* result = named(new QToolButton(parent), name);
    result->setToolTip(QString::fromLatin1(hint));
    result->setIcon(parent->style()->standardIcon(icon));
    result->setIconSize(QSize(24, 24));
    result->setAutoRaise(true);
    return result;
}

inline QWidget* strip(QWidget* parent, const char* name, int height)
{
    auto* result = named(new QWidget(parent), name);
    result->setFixedHeight(height);
    return result;
}

/// A stopped timer.
inline QTimer* timer(QObject* parent, const char* name, int intervalMs)
{
    auto* result = new QTimer(parent);
    result->setObjectName(QString::fromLatin1(name));
    result->setInterval(intervalMs);
    return result;
}

} // namespace lumivane
