#pragma once

// A list screen's content as one column inside a frameless scroll area that fills the screen,
// with the page margins. The screen fills column() with widgets made in content(), then calls
// finish(), which hands the filled content to the scroll area (a tree placed after it was built
// would be styled twice).
//
//     ScrollingColumn page(this, QStringLiteral("episodeListScroll"));
//     page.column()->addWidget(new AppCard(..., page.content()));
//     page.finish();

#include <QString>

class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace his {

class ScrollingColumn {
public:
    ScrollingColumn(QWidget* screen, const QString& scrollName, int spacing = 0);

    QScrollArea* scroll() const { return scroll_; }
    QWidget* content() const { return content_; }
    QVBoxLayout* column() const { return column_; }
    void finish();

private:
    QScrollArea* scroll_;
    QWidget* content_;
    QVBoxLayout* column_;
};

} // namespace his
