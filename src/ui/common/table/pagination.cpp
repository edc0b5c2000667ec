/*
 * Shows a page position and reports the page a user picks. Values from the owner come in through
 * setValues and clicks through goToPage; both store the state and then call render, which rebuilds
 * the range text, the arrows and the page buttons from it. Only goToPage runs the callback, so an
 * owner can call setValues after a reload without setting off another. Pages count from 0 inside
 * and from 1 on the buttons.
 */
#include "ui/common/table/pagination.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include "core/app/table/table_paging.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/language_follow.h"
#include "ui/theme/theme.h"

namespace his {

Pagination::Pagination(int buttons, OnChange onChange, QWidget* parent)
    : QWidget(parent), visible_(buttons), onChange_(std::move(onChange)) {
    setObjectName(QStringLiteral("pagination"));
    const auto& t = theme::current();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(t.space.xs);
    range_ = new QLabel(this);
    range_->setObjectName(QStringLiteral("paginationRange"));
    range_->setFont(theme::fontFor(t, t.bodySmall));
    row->addWidget(range_);
    AppIconButton::Options arrow;
    arrow.colorRole = &theme::Tokens::primaryTone;
    arrow.width = 32;
    arrow.height = 32;
    previous_ = new AppIconButton(Glyph::pagePrevious, [this] {
        if (page_ > 0) goToPage(page_ - 1);
    }, arrow, this);
    previous_->setObjectName(QStringLiteral("paginationPrevious"));
    row->addWidget(previous_);
    buttons_ = new QWidget(this);
    buttonsLayout_ = new QHBoxLayout(buttons_);
    buttonsLayout_->setContentsMargins(0, 0, 0, 0);
    buttonsLayout_->setSpacing(t.space.xxs);
    row->addWidget(buttons_);
    next_ = new AppIconButton(Glyph::pageNext, [this] {
        // With 3 pages the last is page 2, where 2 + 1 < 3 fails and the arrow does nothing; with
        // a page count of 0 it fails at page 0 too.
        if (page_ + 1 < pageCount_) goToPage(page_ + 1);
    }, arrow, this);
    next_->setObjectName(QStringLiteral("paginationNext"));
    row->addWidget(next_);
    render();
    // The range line holds "Total" between the figures.
    followLanguage(this, [this](const QString&, const QString&) { render(); });
}

void Pagination::setValues(int page, int pageCount, int totalCount, int pageSize) {
    page_ = page;
    pageCount_ = pageCount;
    totalCount_ = totalCount;
    // The size is kept at 1 or more, so the range is not worked out from a zero or negative page
    // size.
    pageSize_ = pageSize > 0 ? pageSize : 1;
    render();
}

QString Pagination::rangeText() const { return range_->text(); }

QStringList Pagination::buttonTexts() const {
    QStringList texts;
    // Reads the layout, not the child widgets: replaced buttons that still wait for deletion have
    // already left the layout and are not listed.
    for (int i = 0; i < buttonsLayout_->count(); ++i)
        if (auto* widget = buttonsLayout_->itemAt(i)->widget()) {
            if (auto* button = qobject_cast<QToolButton*>(widget)) texts << button->text();
            else if (auto* label = qobject_cast<QLabel*>(widget)) texts << label->text();
        }
    return texts;
}

// The page is taken as given, without a range check; the arrows test their bounds before they
// call. The callback runs last, so the new page already shows, and an owner that calls setValues
// from inside it has its values stay.
void Pagination::goToPage(int page) {
    page_ = page;
    render();
    if (onChange_) onChange_(page);
}

void Pagination::render() {
    const auto& t = theme::current();
    const auto range = TablePaging::range(page_, pageSize_, totalCount_);
    range_->setText(QStringLiteral("%1 %2 %3, %4 %5")
                        .arg(QString::number(range.first), translate("-"), QString::number(range.last), translate("Total"),
                             QString::number(totalCount_)));
    previous_->setEnabled(page_ > 0);
    next_->setEnabled(page_ + 1 < pageCount_);
    // A button may be the sender of this render: it goes once its click is through.
    while (QLayoutItem* item = buttonsLayout_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Hidden at once, since deleteLater keeps the widget alive until control is back in
            // the event loop.
            widget->hide();
            widget->deleteLater();
        }
        // takeAt hands the layout item over to the caller, and deleting the item does not delete
        // its widget.
        delete item;
    }
    for (const auto& entry : TablePaging::buttons(page_, pageCount_, visible_)) {
        if (entry.isEllipsis()) {
            auto* ellipsis = new QLabel(QStringLiteral("..."), buttons_);
            buttonsLayout_->addWidget(ellipsis);
            ellipsis->show();
            continue;
        }
        const int number = entry.page;
        auto* button = new QToolButton(buttons_);
        button->setObjectName(QStringLiteral("paginationPage"));
        button->setText(QString::number(number));
        button->setAutoRaise(true);
        button->setCheckable(true);
        // The number counts from 1 and page_ from 0: at page_ 2 the button "3" is checked.
        button->setChecked(number == page_ + 1);
        button->setFixedHeight(25);
        button->setMinimumWidth(25);
        button->setFont(theme::fontFor(t, t.bodySmall));
        connect(button, &QToolButton::clicked, this, [this, number] {
            // A click on the current page has already unchecked its button, as it is checkable;
            // rendering again brings the mark back without running the callback.
            if (number != page_ + 1) goToPage(number - 1);
            else render();
        });
        buttonsLayout_->addWidget(button);
        button->show();
    }
}

} // namespace his

#include "moc_pagination.cpp"
