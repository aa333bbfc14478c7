#pragma once

#include "snapshot/WebBrowser.h"

class QWidget;

namespace lumivane {

/// The view's rendered frame in device pixels.
class ViewDocument : public WebDocument {
public:
    explicit ViewDocument(QWidget* view)
        : m_view(view)
    {
    }

    void Draw(Bitmap32& page) override;

private:
    QWidget* m_view;
};

} // namespace lumivane
