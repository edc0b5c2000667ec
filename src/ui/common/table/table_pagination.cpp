/*
 * Shows where a table stands in its pages and turns clicks into page and size requests. The
 * constructor builds the fixed parts once; render then fills in the figures, sets the arrows and
 * rebuilds the page buttons, on the holder's change signal, after goToPage and on refresh. No
 * paging value is kept here: each is asked for again when needed, the description's before the
 * holder's. Pages count from 0 in the code and from 1 on the buttons.
 */
#include "ui/common/table/table_pagination.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include "core/app/table/app_table_provider.h"
#include "core/app/table/table_paging.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_glyph.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// Selectable figures are the numbers, in a heavier weight and open to copying with the mouse; the
// dash and the word beside them are light and fixed.
QLabel* figure(QWidget* parent, const char* name, bool selectable) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    QFont font = theme::fontFor(theme::current(), theme::current().bodySmall);
    font.setWeight(selectable ? QFont::DemiBold : QFont::Light);
    label->setFont(font);
    if (selectable) label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

std::vector<DropdownItem> sizeItems() {
    std::vector<DropdownItem> items;
    // Both texts of an item are the plain number, so the chosen value can be read back as an
    // integer by the dropdown's callback.
    for (const int size : TablePagination::pageSizes())
        items.emplace_back(QString::number(size), QString::number(size));
    return items;
}

} // namespace HIS_LOCAL
} // namespace

const std::vector<int>& TablePagination::pageSizes() {
    static const std::vector<int> sizes{10, 20, 50, 100};
    return sizes;
}

TablePagination::TablePagination(AppTableProvider* holder, QWidget* parent) : QWidget(parent), holder_(holder) {
    setObjectName(QStringLiteral("tablePagination"));
    setFixedHeight(40);
    const auto& t = theme::current();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(t.space.m, 0, 0, 0);
    row->setSpacing(t.space.xs);
    first_ = HIS_LOCAL::figure(this, "tablePageFirst", true);
    auto* dash = HIS_LOCAL::figure(this, "tablePageDash", false);
    dash->setText(translate("-"));
    last_ = HIS_LOCAL::figure(this, "tablePageLast", true);
    auto* totalWord = HIS_LOCAL::figure(this, "tablePageTotalWord", false);
    totalWord->setText(translate("Total"));
    total_ = HIS_LOCAL::figure(this, "tablePageTotal", true);
    row->addWidget(first_);
    row->addWidget(dash);
    row->addWidget(last_);
    row->addWidget(totalWord);
    row->addSpacing(t.space.s - t.space.xs);
    row->addWidget(total_);

    AppIconButton::Options arrow;
    arrow.colorRole = &theme::Tokens::primaryTone;
    arrow.width = 32;
    arrow.height = 32;
    previous_ = new AppIconButton(Glyph::pagePrevious, [this] {
        // The page is read at the click, not when the button is built, so the step starts from the
        // page then current.
        if (page() > 0) goToPage(page() - 1);
    }, arrow, this);
    previous_->setObjectName(QStringLiteral("tablePagePrevious"));
    row->addWidget(previous_);
    buttons_ = new QWidget(this);
    buttonsLayout_ = new QHBoxLayout(buttons_);
    buttonsLayout_->setContentsMargins(0, 0, 0, 0);
    buttonsLayout_->setSpacing(t.space.xxs);
    row->addWidget(buttons_);
    next_ = new AppIconButton(Glyph::pageNext, [this] {
        // The last page is pageCount() - 1: with 5 pages, page 3 may move on (4 < 5) and page 4
        // may not (5 < 5 fails).
        if (page() + 1 < pageCount()) goToPage(page() + 1);
    }, arrow, this);
    next_->setObjectName(QStringLiteral("tablePageNext"));
    row->addWidget(next_);

    const AppTableMeta& meta = holder_->meta();
    // Decided once, at construction: without a fetch or a size callback there is no dropdown, and
    // pageSizeChoice() stays null.
    if (meta.fetch || meta.onChangeItemCount) {
        AppDropdown::Options options;
        options.hideLabel = true;
        options.canClear = false;
        options.hintText = QString::number(meta.itemCount);  // the size in use, not a choice
        options.width = 40 + 2 * t.space.lg;
        options.padding = QMargins(t.space.xs, t.space.xs, t.space.xs, t.space.xs);
        sizes_ = new AppDropdown(HIS_LOCAL::sizeItems(), [this](const std::optional<QString>& value) {
            bool ok = false;
            // An absent value becomes an empty text, which does not parse, so `ok` is false and
            // nothing is changed.
            const int size = value.value_or(QString()).toInt(&ok);
            if (ok && size > 0) choosePageSize(size);
        }, options, nullptr, this);
        sizes_->setObjectName(QStringLiteral("tablePageSize"));
        row->addWidget(sizes_);
    }
    connect(holder_, &AppTableProvider::changed, this, &TablePagination::render);
    // Render comes last because it writes to the labels, both arrows and the button layout, which
    // must exist by then.
    render();
}

int TablePagination::page() const { return holder_->meta().page.value_or(holder_->page()); }
int TablePagination::pageCount() const { return holder_->meta().totalPage.value_or(holder_->totalPage()); }
int TablePagination::totalCount() const { return holder_->meta().totalCount.value_or(holder_->totalCount()); }

QString TablePagination::rangeText() const {
    // The comma is already part of the last_ label's text, so the pattern has none. The arguments
    // are filled in one pass, so a "%" sequence inside a translation is not replaced again.
    return QStringLiteral("%1 %2 %3 %4 %5").arg(first_->text(), translate("-"), last_->text(), translate("Total"), total_->text());
}

QStringList TablePagination::buttonTexts() const {
    QStringList texts;
    // Goes through the layout, not the children of buttons_: replaced buttons wait there for their
    // deletion but have already left the layout.
    for (int i = 0; i < buttonsLayout_->count(); ++i)
        if (auto* widget = buttonsLayout_->itemAt(i)->widget()) {
            if (auto* button = qobject_cast<QToolButton*>(widget)) texts << button->text();
            else if (auto* label = qobject_cast<QLabel*>(widget)) texts << label->text();
        }
    return texts;
}

// The page is not clamped here. The arrows check their bounds before calling, and the page buttons
// pass numbers that render took from the page list.
void TablePagination::goToPage(int page) {
    const AppTableMeta& meta = holder_->meta();
    if (meta.onChangePage) meta.onChangePage(page);
    holder_->onChangePage(page);
    // Without a fetch the holder does not notify; the buttons follow the new page anyway.
    render();
}

void TablePagination::choosePageSize(int size) {
    holder_->onChangeItemCount(size);
    AppTableMeta& meta = *holder_->sharedMeta();
    meta.itemCount = size;
    // The callback runs last, when the shared description already holds the new size.
    if (meta.onChangeItemCount) meta.onChangeItemCount(size);
}

void TablePagination::render() {
    const auto& t = theme::current();
    const int current = page();
    const int pages = pageCount();
    const auto range = TablePaging::range(current, holder_->meta().itemCount, totalCount());
    first_->setText(QString::number(range.first));
    last_->setText(QString::number(range.last) + QLatin1Char(','));
    total_->setText(QString::number(totalCount()));
    // The arrows look idle where they cannot move.
    previous_->setEnabled(current > 0);
    // Enabled just while a page follows: with 5 pages, page 3 gives 4 < 5 and page 4 gives 5 < 5,
    // so the arrow goes idle on the last one. With no pages at all it is idle too.
    next_->setEnabled(pages != current + 1 && current + 1 < pages);

    // A button may be the sender of this render: it goes once its click is through.
    while (QLayoutItem* item = buttonsLayout_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // deleteLater acts only once control is back in the event loop; hiding keeps the old
            // button from showing among the new ones until then.
            widget->hide();
            widget->deleteLater();
        }
        // takeAt hands over the layout item but does not delete it, and the item does not own its
        // widget, so the two are disposed of separately.
        delete item;
    }
    for (const auto& entry : TablePaging::buttons(current, pages, kVisiblePages)) {
        if (entry.isEllipsis()) {
            auto* ellipsis = new QLabel(QStringLiteral("..."), buttons_);
            ellipsis->setObjectName(QStringLiteral("tablePageEllipsis"));
            ellipsis->setContentsMargins(theme::margins(t.space.sm, t.space.sm));
            QFont bold = theme::fontFor(t, t.bodySmall);
            bold.setWeight(QFont::Bold);
            ellipsis->setFont(bold);
            buttonsLayout_->addWidget(ellipsis);
            // The parent may already be on screen, and a child added then is not visible at once
            // by itself.
            ellipsis->show();
            continue;
        }
        const int number = entry.page;
        auto* button = new QToolButton(buttons_);
        button->setText(QString::number(number));
        button->setObjectName(QStringLiteral("tablePageButton"));
        button->setAutoRaise(true);
        // A checkable button toggles on its own click before the handler runs, so a click on the
        // current page's button unchecks it. The handler's render replaces it with a checked one.
        button->setCheckable(true);
        button->setChecked(number == current + 1);
        button->setProperty("current", number == current + 1);
        button->setFixedHeight(25);
        button->setMinimumWidth(25);
        button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        button->setFont(theme::fontFor(t, t.bodySmall));
        // The number is captured by value and compared with the page at the time of the click: "3"
        // while page 0 is shown gives 3 != 1, so goToPage(2) is called.
        connect(button, &QToolButton::clicked, this, [this, number] {
            if (number != page() + 1) goToPage(number - 1);
            else render();  // the current page's button stays current
        });
        buttonsLayout_->addWidget(button);
        button->show();
    }
}

} // namespace his

#include "moc_table_pagination.cpp"
