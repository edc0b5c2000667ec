/*
 * Shows a ward's beds in a searchable, paged table and lets the user change a bed's tag from its
 * row. The provider holds the data: page changes and searches go from the table to it through
 * callbacks in the table's description, and its changed signal brings the result back through
 * showRows. The page and the table share that one description, so showRows updates the paging
 * numbers in it and then refreshes the pager. A tag choice takes its own path, from the cell's
 * button through chooseTag and the context menu to the provider.
 */
#include "ui/inpatient/bed_list.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <QPointer>
#include <QVBoxLayout>

#include "core/app/table/table_meta.h"
#include "core/base/base_filter.h"
#include "core/inpatient/bed_board.h"
#include "core/store/color_tables.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_widgets.h"
#include "ui/common/context_menu_port.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/table_pagination.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// How far under the cell the tag menu opens.
constexpr int kMenuDrop = 35;

// Makes a column reader for a field or method of the bed's patient, giving nothing for a bed
// without one. If the member is already an optional, std::optional deduces the same type and does
// not nest it, so both kinds of member work.
template <class F> auto patientField(F read) {
    return [read](const BedPatient& b) { return b.patient ? std::optional(std::invoke(read, *b.patient)) : std::nullopt; };
}

// The bed statuses under their board labels.
TextCodeTable bedStatusLabels() {
    std::vector<TextCodeTable::Row> rows;
    for (std::size_t i = 1; i < kBedTabStatuses.size(); ++i)
        rows.emplace_back(std::string(kBedTabStatuses[i]), translate(kBedTabTextKeys[i]));
    return TextCodeTable(std::move(rows));
}

} // namespace HIS_LOCAL
} // namespace

BedList::BedList(BedListType type, std::optional<Location> ward, QWidget* parent)
    : QWidget(parent), provider_(type, std::move(ward)) {
    setObjectName(QStringLiteral("bedList"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    card_ = new AppCard(nullptr, {}, nullptr, theme::cardPadding(), this);
    card_->setObjectName(QStringLiteral("bedListCard"));
    // The description comes first because the table is built from it; showRows at the end of the
    // constructor needs both.
    meta_ = tableMeta();
    table_ = new AppTable(meta_, {}, card_);
    table_->setObjectName(QStringLiteral("bedListTable"));
    card_->setChild(table_);
    // The card takes the page's height; the table scrolls its own rows.
    outer->addWidget(card_, 1);
    connect(&provider_, &BedListProvider::changed, this, &BedList::showRows);
    showRows();
}

// Left to the QWidget base, the card would be destroyed only after provider_, a member, is already
// gone. Clearing table_ also makes showRows return at once if it is still called.
BedList::~BedList() {
    // The table's callbacks reach the holder: the table goes first.
    delete card_;
    card_ = nullptr;
    table_ = nullptr;
}

std::shared_ptr<AppTableMeta> BedList::tableMeta() {
    using K = EnumTableColumnType;
    using B = BedPatient;
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = EnumTableType::basic;
    meta->tableKey = kTableKey;
    meta->rowHeight = 34;
    meta->itemCount = BedListProvider::kPageSize;
    meta->showSearch = true;
    meta->showPagination = true;
    meta->showSummary = false;
    meta->auditPath = kAuditPath;
    // The table gets its own copy of the provider's filter; edits reach the provider only through
    // onFilterChanged.
    meta->filter = std::make_shared<BaseFilter>(provider_.filter());
    // The description is shared with the table and may outlive the page, so its callbacks hold a
    // guarded pointer and do nothing once the page is gone.
    const QPointer<BedList> self(this);
    meta->onChangePage = [self](int page) {
        if (self) self->provider_.onChangePage(page);
    };
    meta->onFilterChanged = [self](const BaseFilter& filter) {
        if (self) self->provider_.setSearchBody(filter);
    };

    AppTableColumnMeta tag = recordColumn<B>("bedTag/name", "Bed_tag", [](const B& b) { return nested(b.bedTag, &BedTag::name); });
    // The bed's id is copied into the click handler, so the handler does not depend on the row
    // staying alive. A bed without a tag gets a button with empty text.
    tag.cellBuilder = [self](const TableRow& row) -> QObject* {
        const B* bed = row.as<B>();
        const QString name = bed && bed->bedTag ? QString::fromStdString(bed->bedTag->name.value_or("")) : QString();
        const std::string bedId = bed ? bed->id.value_or("") : std::string();
        // The menu opens under the cell's own button.
        auto cell = std::make_shared<QPointer<QWidget>>();
        auto* button = new AppTextButton(name, [self, cell, bedId] {
            if (self && *cell) self->chooseTag(bedId, *cell);
        });
        *cell = button;
        button->setObjectName(QStringLiteral("bedTagChooser"));
        return button;
    };
    AppTableColumnMeta gender = recordColumn<B>("patient/gender", "Gender", [](const B& b) { return nested(b.patient, &Patient::gender); });
    gender.labels = genderMap();
    AppTableColumnMeta age = recordColumn<B>("patient/age", "Age", [](const B& b) { return b.patient ? b.patient->ageValue() : Json(); });
    age.disableSearch = true;
    AppTableColumnMeta status = recordColumn<B>("status", "Bed Status", &B::status, K::status);
    status.colors = bedStatusColor();
    status.labels = HIS_LOCAL::bedStatusLabels();
    // The columns prepared above are moved in here, so any further setting on them has to come
    // before this line.
    meta->columns = {
        {10, recordColumn<B>("bedType/name", "Bed_type", [](const B& b) { return nested(b.bedType, &BedType::name); })},
        {11, std::move(tag)},
        {12, recordColumn<B>("code", "Number", [](const B& b) { return std::optional<std::string>(b.code); })},
        {1, recordColumn<B>("patient/nationalityId", "National_id", [](const B& b) { return nested(b.patient, &Patient::nationalityId); })},
        {2, recordColumn<B>("patient/fullName", "Patient", HIS_LOCAL::patientField(&Patient::fullName))},
        {3, std::move(age)},
        {5, std::move(gender)},
        {6, recordColumn<B>("location/name", "Location", [](const B& b) { return nested(b.location, &Location::name); })},
        {9, std::move(status)},
    };
    return meta;
}

// Does nothing for a bed without an id, since the update could not name it. The tag's id travels
// as the menu item's value and comes back as the choice.
void BedList::chooseTag(const std::string& bedId, QWidget* cell) {
    if (bedId.empty() || !cell) return;
    std::vector<DropdownItem> items;
    for (const BedTag& tag : provider_.bedTags())
        items.emplace_back(QString::fromStdString(tag.name.value_or("")), QString::fromStdString(tag.id.value_or("")));
    // The drop is measured from the cell's top edge, not its bottom: a cell at (200, 300) on the
    // screen opens its menu at (200, 335).
    const QPoint at = cell->mapToGlobal(QPoint(0, HIS_LOCAL::kMenuDrop));
    const QPointer<BedList> self(this);
    ContextMenuPort::current().open(this, items, at, [self, bedId](const QString& tagId) {
        if (self) (void)self->provider_.updateTag(bedId, tagId.toStdString());
    });
}

// Copies the provider's whole state into the table each time. The paging numbers are written
// before the pager is refreshed, because it would otherwise redraw with the old ones; a table
// without a pager is allowed.
void BedList::showRows() {
    if (!table_) return;
    meta_->page = provider_.page();
    meta_->totalPage = provider_.totalPage();
    meta_->totalCount = provider_.totalCount();
    TableRows rows;
    for (const BedPatient& bed : provider_.beds()) rows.push_back(TableRow::of(bed));
    table_->setRows(std::move(rows));
    table_->setLoading(provider_.isLoading());
    if (TablePagination* pager = table_->pagination()) pager->refresh();
}

} // namespace his

#include "moc_bed_list.cpp"
