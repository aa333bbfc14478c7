#pragma once

#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

#include <initializer_list>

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
    // A picture has no caption for a screen reader: it reads the hint.
    result->setAccessibleName(result->toolTip());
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

/// The keyboard visits the widgets in this order, the order they are read on screen.
inline void chainTabOrder(std::initializer_list<QWidget*> widgets)
{
    QWidget* previous = nullptr;
    for (QWidget* widget : widgets) {
        if (previous)
            QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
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
