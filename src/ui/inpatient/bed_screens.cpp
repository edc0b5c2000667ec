/*
 * Puts a header with a ward chooser and icon tabs over a stack of pages, and keeps the pages in
 * step with the chosen ward. The header loads the wards in the background and only emits signals;
 * the screen answers them by switching the stack or by storing the ward and raising a revision
 * number. Pages sit in rebuild hosts whose builders read the stored ward when they run, so the
 * ward must be set before the revision. Tabs, hosts and stack pages are matched by position alone.
 * The three concrete screens differ in their type, title, object name and whether they have
 * bookings.
 */
#include "ui/inpatient/bed_screens.h"

#include <algorithm>
#include <exception>
#include <utility>

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/base/base_filter.h"
#include "core/base/value_label_items.h"
#include "core/directory/directory_endpoints.h"
#include "core/inpatient/bed_board.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_widgets.h"
#include "ui/common/rebuild_host.h"
#include "ui/inpatient/bed_dashboard.h"
#include "ui/inpatient/bed_list.h"
#include "ui/inpatient/er_bed_management.h"
#include "ui/inpatient/ipd_bed_book.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// Every tab starts in the unselected colour; setCurrentTab recolours the current one.
AppIconButton::Options tabLook() {
    AppIconButton::Options options;
    options.iconSize = 22;
    options.width = 44;
    options.height = 44;
    options.colorRole = &theme::Tokens::tabUnselected;
    return options;
}

} // namespace HIS_LOCAL
} // namespace

BedManagementHeader::BedManagementHeader(const char* titleKey, BedListType type, std::vector<uint> tabGlyphs,
                                         QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("bedManagementHeader"));
    setFixedHeight(60);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(12);
    auto* title = new QLabel(translate(titleKey), this);
    title->setObjectName(QStringLiteral("bedManagementTitle"));
    title->setFont(theme::fontFor(theme::current(), theme::current().titleLarge));
    row->addWidget(title);
    row->addWidget(new AppVerticalDivider(0, this));
    AppDropdown::Options options;
    options.hideLabel = true;
    options.width = 200;
    // The chooser starts without items; loadWards fills it when the search answers.
    wards_ = new AppDropdown({}, [this](const std::optional<QString>& value) { chooseWard(value); }, options, nullptr, this);
    wards_->setObjectName(QStringLiteral("bedWardChooser"));
    row->addWidget(wards_);
    row->addStretch(1);
    row->addWidget(new AppVerticalDivider(0, this));
    for (std::size_t i = 0; i < tabGlyphs.size(); ++i) {
        const int index = static_cast<int>(i);
        // The index is captured by value, since each handler must keep its own tab's number after
        // the loop moves on. The tabs are marked before the signal goes out, so listeners see the
        // header already up to date.
        auto* tab = new AppIconButton(tabGlyphs[i], [this, index] {
            setCurrentTab(index);
            emit tabChosen(index);
        }, HIS_LOCAL::tabLook(), this);
        tab->setObjectName(QStringLiteral("bedPageTab%1").arg(index));
        tab->setCheckable(true);
        row->addWidget(tab);
        tabs_.push_back(tab);
    }
    // Marks the first tab to match the stack, which shows its first page by default.
    setCurrentTab(0);
    (void)loadWards(type);
}

// Sets the state of all tabs and not just the new one, so at most one is checked; an index out of
// range leaves none. It emits nothing, so a call from outside marks a tab without switching the
// page.
void BedManagementHeader::setCurrentTab(int index) {
    for (std::size_t i = 0; i < tabs_.size(); ++i) {
        const bool current = static_cast<int>(i) == index;
        tabs_[i]->setChecked(current);
        tabs_[i]->setColorRole(current ? &theme::Tokens::tabSelected : &theme::Tokens::tabUnselected);
    }
}

// Runs on after the constructor, which discards the task. The header may be destroyed during the
// wait, so the guarded pointer is tested before any member is touched. The filter is a local of
// the coroutine and so lives through the wait. An exception becomes a failed response, and any
// failure leaves the chooser empty.
QCoro::Task<void> BedManagementHeader::loadWards(BedListType type) {
    const QPointer<BedManagementHeader> self(this);
    const BaseFilter filter = wardSearch(type);
    ResponseHelper<ListResponse<Location>> found;
    try {
        found = co_await PmsApi::searchLocation(filter);
    } catch (const std::exception& e) {
        found.fail(e.what());
    }
    if (!self || !found.isSuccess || !found.result) co_return;
    // The full records are kept because the dropdown items carry only a name and an id; chooseWard
    // finds the record again by that id.
    wardList_ = std::move(found.result->data);
    std::vector<DropdownItem> items;
    for (const Location& ward : wardList_)
        items.emplace_back(QString::fromStdString(ward.name.value_or("")), QString::fromStdString(ward.id.value_or("")));
    wards_->setItems(std::move(items));
}

// No value means the choice was cleared and is passed on as no ward. An id not in the list emits
// nothing, so the screen keeps its ward. If two wards share an id, the first one wins.
void BedManagementHeader::chooseWard(const std::optional<QString>& value) {
    if (!value) {
        emit wardChanged(std::nullopt);
        return;
    }
    for (const Location& ward : wardList_) {
        if (QString::fromStdString(ward.id.value_or("")) == *value) {
            emit wardChanged(ward);
            return;
        }
    }
}

BedScreen::BedScreen(BedListType type, const char* titleKey, bool withBookings, QWidget* parent)
    : QWidget(parent), type_(type) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // The glyphs, the hosts below and the Page values must keep one order, because a tab's index
    // is used directly as the page's index.
    std::vector<uint> glyphs{Glyph::bedDashboard, Glyph::bedBoard, Glyph::bedList};
    if (withBookings) glyphs.push_back(Glyph::menuBook);
    header_ = new BedManagementHeader(titleKey, type, glyphs, this);
    column->addWidget(header_);
    column->addWidget(new AppDivider(1, this));
    pages_ = new QStackedWidget(this);
    pages_->setObjectName(QStringLiteral("bedPages"));
    column->addWidget(pages_, 1);

    // The builders capture the screen and not the ward, so each rebuild sees the ward stored at
    // that moment.
    hosts_.push_back(new RebuildHost([this](QWidget* parent) -> QWidget* { return new BedDashboard(type_, ward_, parent); }, 0, pages_));
    hosts_.push_back(new RebuildHost([this](QWidget* parent) -> QWidget* {
        return new ErBedManagement(type_, ward_, parent);
    }, 0, pages_));
    // The intensive-care screen's list follows no ward, so it lists no beds.
    const bool listFollowsWard = type != BedListType::Icu;
    hosts_.push_back(new RebuildHost([this, listFollowsWard](QWidget* parent) -> QWidget* {
        return new BedList(type_, listFollowsWard ? ward_ : std::nullopt, parent);
    }, 0, pages_));
    // This has to run before the bookings host is added, while the last host is still the list.
    if (!listFollowsWard) fixedHosts_.push_back(hosts_.back());
    if (withBookings)
        hosts_.push_back(new RebuildHost([this](QWidget* parent) -> QWidget* { return new IPDBedBook(ward_, parent); }, 0, pages_));
    for (RebuildHost* host : hosts_) pages_->addWidget(host);

    connect(header_, &BedManagementHeader::tabChosen, pages_, &QStackedWidget::setCurrentIndex);
    connect(header_, &BedManagementHeader::wardChanged, this, &BedScreen::chooseWard);
}

// Gives null for an index without a page, for example 3 on a screen without bookings.
QWidget* BedScreen::page(int index) const {
    return index >= 0 && index < static_cast<int>(hosts_.size()) ? hosts_[static_cast<std::size_t>(index)]->child() : nullptr;
}

// The revision starts at 0, as in the hosts, and is raised first, so even the first choice passes
// a new number, 1. Choosing the same ward again raises it too. The header's chooser is not updated
// from here.
void BedScreen::chooseWard(const std::optional<Location>& ward) {
    ward_ = ward;
    ++wardRevision_;
    for (RebuildHost* host : hosts_)
        if (std::find(fixedHosts_.begin(), fixedHosts_.end(), host) == fixedHosts_.end()) host->setRevision(wardRevision_);
}

ErBedScreen::ErBedScreen(QWidget* parent) : BedScreen(BedListType::Emergency, "Er_bed_management", false, parent) {
    setObjectName(QStringLiteral("erBedScreen"));
}

// The bookings flag adds a fourth tab and page after the list.
IPDBedScreen::IPDBedScreen(QWidget* parent) : BedScreen(BedListType::Ipd, "IPD_Bed_Management", true, parent) {
    setObjectName(QStringLiteral("ipdBedScreen"));
}

// This type also keeps the list page out of the ward changes.
ICUBedScreen::ICUBedScreen(QWidget* parent) : BedScreen(BedListType::Icu, "ICU_Bed_Management", false, parent) {
    setObjectName(QStringLiteral("icuBedScreen"));
}

} // namespace his

#include "moc_bed_screens.cpp"
