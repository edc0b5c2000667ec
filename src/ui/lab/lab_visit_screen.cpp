/*
 * Shows the state of a LabVisitProvider as a page and sends the user's input back to it. The
 * calendar, the pager and the search field only call the provider; its changed signal then runs
 * refresh(), which writes the state into the widgets and rebuilds the tiles. A tap on a tile opens
 * the visit's dialog, and the provider fetches again once that closes.
 */
#include "ui/lab/lab_visit_screen.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/store/translator.h"
#include "ui/common/app_loading.h"
#include "ui/common/app_widgets.h"
#include "ui/common/calendar/app_simple_calendar.h"
#include "ui/common/table/pagination.h"
#include "ui/lab/lab_main_order_table_dialog.h"
#include "ui/lab/lab_visit_patient_list_tile.h"

namespace his {

LabVisitScreen::LabVisitScreen(QWidget* parent) : QWidget(parent), provider_(new LabVisitProvider(this)) {
    setObjectName(QStringLiteral("labVisitScreen"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("labVisitScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setSpacing(10);
    scroll->setWidget(page);

    // The input callbacks hold this guarded pointer instead of the screen, so one that fires after
    // the provider is gone does nothing.
    QPointer<LabVisitProvider> state(provider_);
    auto* top = new QWidget;
    auto* topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(0, 0, 0, 0);
    calendar_ = new AppSimpleCalendar(provider_->periodStart(), std::nullopt,
                                      [state](const DateTime& start, const DateTime& end) {
                                          if (state) state->onChangeDate(start, end);
                                      },
                                      top);
    topRow->addWidget(calendar_);
    topRow->addStretch(1);
    pager_ = new Pagination(6, [state](int page) {
        if (state) state->onChangePage(page);
    }, top);
    topRow->addWidget(pager_);
    column->addWidget(new AppCard(top, {}, nullptr, QMargins(16, 8, 16, 8), page));

    auto* searchRow = new QHBoxLayout;
    search_ = new QLineEdit(page);
    search_->setObjectName(QStringLiteral("labVisitSearch"));
    search_->setPlaceholderText(translate("Search"));
    connect(search_, &QLineEdit::textChanged, this, [state](const QString& text) {
        if (state) state->setSearchText(text);
    });
    searchRow->addWidget(search_, 1);
    searchSpinner_ = new AppLoadingAnimation(20, 20, page);
    searchSpinner_->setObjectName(QStringLiteral("labVisitSearching"));
    searchRow->addWidget(searchSpinner_);
    column->addLayout(searchRow);

    loader_ = new AppLoadingAnimation(200, 200, page);
    loader_->setObjectName(QStringLiteral("labVisitLoader"));
    column->addWidget(loader_, 0, Qt::AlignCenter);
    list_ = new QVBoxLayout;
    list_->setSpacing(8);
    column->addLayout(list_);
    column->addStretch(1);

    // Has to stay last: refresh() uses the search field, pager, spinners and list without null
    // checks, so all of them must exist before the first call or signal.
    connect(provider_, &LabVisitProvider::changed, this, &LabVisitScreen::refresh);
    refresh();
}

void LabVisitScreen::refresh() {
    const LabVisitProvider& p = *provider_;
    // Written only when different. When the user types, the field already holds the provider's
    // text, and setting it again would move the cursor to the end in the middle of an edit.
    if (search_->text() != p.searchText()) search_->setText(p.searchText());
    pager_->setValues(p.currentPage(), p.pageCount(), p.totalCount(), p.pageSize());
    searchSpinner_->setVisible(p.isSearching());
    loader_->setVisible(p.isLoading());
    // A refresh may run while a tile is still handling its own tap, so deletion waits for the
    // event loop; hiding takes the old tile out of the layout until then.
    for (LabVisitPatientListTile* tile : tiles_) {
        tile->hide();
        tile->deleteLater();
    }
    tiles_.clear();
    QPointer<LabVisitScreen> self(this);
    for (const LabVisit& visit : p.visits()) {
        const LabOrderGroups groups = p.groupsOf(visit);
        // The visit and its groups are copied into the callback because a later load may replace
        // the provider's list. The empty options keep the defaults, with chips and buttons both
        // on.
        auto* tile = new LabVisitPatientListTile(visit.patient, groups, visit, {}, [self, visit, groups] {
            if (self) (void)self->showDetailsDialog(visit, groups);
        }, this);
        list_->addWidget(tile);
        tiles_.push_back(tile);
    }
}

// The arguments are taken by value because the coroutine outlives the call, and the tile that
// started it may be deleted while the dialog is open. For the same reason the screen is checked
// again before the fetch.
QCoro::Task<void> LabVisitScreen::showDetailsDialog(LabVisit visit, LabOrderGroups groups) {
    QPointer<LabVisitScreen> self(this);
    co_await LabMainOrderTableDialog::open(this, std::move(visit), std::move(groups));
    if (self) self->provider_->fetch();
}

} // namespace his

#include "moc_lab_visit_screen.cpp"
