/*
 * Fills a screen with a frameless scroll area and prepares a padded column for its content. The
 * screen should have no layout yet, as one is installed here.
 */
#include "ui/common/scrolling_column.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include "ui/theme/theme.h"

namespace his {

ScrollingColumn::ScrollingColumn(QWidget* screen, const QString& scrollName, int spacing) {
    const auto& t = theme::current();
    auto* outer = new QVBoxLayout(screen);
    outer->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(screen);
    scroll_->setObjectName(scrollName);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    content_ = new QWidget(scroll_->viewport());
    column_ = new QVBoxLayout(content_);
    column_->setContentsMargins(t.space.lg, t.space.md, t.space.lg, t.space.md);
    column_->setSpacing(spacing);
    outer->addWidget(scroll_);
}

// Call once the column is filled; the scroll area then owns and sizes the content.
void ScrollingColumn::finish() { scroll_->setWidget(content_); }

} // namespace his
