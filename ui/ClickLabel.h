#pragma once

#include <QLabel>

namespace lumivane {

/// A label that reports a left click released over it, like a button; when
/// it takes keyboard focus, Enter and Space click it too.
class ClickLabel : public QLabel {
    Q_OBJECT
public:
    explicit ClickLabel(QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace lumivane
