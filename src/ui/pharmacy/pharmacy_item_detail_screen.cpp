/*
 * Builds a dialog of stacked cards for one drug and keeps them in step with a holder that owns the
 * data. The constructor creates the empty widgets first, then connects the holder's changed signal
 * to render, which copies the holder's state into them. Clicks, typed text and page turns go the
 * other way, straight to the holder, and show up here through the next render. The supply rows are
 * rebuilt by revision number, while the two grids are refilled on each render. The widget
 * callbacks hold the holder through a guarded pointer, because child widgets are deleted after the
 * members.
 */
#include "ui/pharmacy/pharmacy_item_detail_screen.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "core/app/table/table_meta.h"
#include "core/lookup/autocomplete_sources.h"
#include "core/store/translator.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/app_widgets.h"
#include "ui/common/modal_surface.h"
#include "ui/common/suggestion_tiles.h"
#include "ui/common/table/app_table.h"
#include "ui/erp/odoo_chatter.h"
#include "ui/pharmacy/holder_paged_grid.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

using K = EnumTableColumnType;

constexpr int kGap = 16;
constexpr int kSupplyFieldWidth = 100;

// The three quantity columns ask for a sum; the sums are switched on by showSummary in buildStock,
// so both places must agree.
TableColumns stockColumns() {
    using Q = StockQuant;
    AppTableColumnMeta onHand = recordColumn<Q>("quantity", "On_hand_quantity", &Q::quantity);
    onHand.summary = TableSummaryFunction::sum;
    AppTableColumnMeta counted = recordColumn<Q>("inventory_quantity", "Counted_quantity", &Q::inventoryQuantity);
    counted.summary = TableSummaryFunction::sum;
    AppTableColumnMeta difference =
        recordColumn<Q>("inventory_diff_quantity", "Difference", &Q::inventoryDiffQuantity);
    difference.summary = TableSummaryFunction::sum;
    return {
        {0, recordColumn<Q>("locationName", "Location", &Q::locationName)},
        {1, recordColumn<Q>("lotName", "Lot/Serial_number", &Q::lotName)},
        {2, std::move(onHand)},
        {3, std::move(counted)},
        {4, std::move(difference)},
        {5, recordColumn<Q>("in_date", "In_date", &Q::inDate, K::date)},
    };
}

// The numbers are unique but do not follow the order of listing: the date stands first under 5. No
// column asks for a sum, and buildMoves leaves the summary alone.
TableColumns moveColumns() {
    using M = StockMoveLine;
    return {
        {5, recordColumn<M>("date", "Date", &M::date, K::datetime)},
        {0, recordColumn<M>("reference", "Reference", &M::reference)},
        {1, recordColumn<M>("lotName", "Lot/Serial_number", &M::lotName)},
        {2, recordColumn<M>("locationName", "From", &M::locationName)},
        {3, recordColumn<M>("locationDestName", "To", &M::locationDestName)},
        {4, recordColumn<M>("qty_done", "Quantity", &M::qtyDone)},
        {6, recordColumn<M>("picking_partner_id", "Patient", &M::pickingPartnerName)},
    };
}

// Writes up to 12 significant digits and drops trailing zeros, so 2.50 gives "2.5" and 3.0 gives
// "3". A missing value gives an empty field, not "0".
QString numberText(const std::optional<double>& value) {
    return value ? QString::number(*value, 'g', 12) : QString();
}

// A quantity or size field: digits, one decimal point, at most two decimals.
AppFormField* supplyField(QWidget* parent, const char* name, const QString& label, const QString& text,
                          std::function<void(const QString&)> onChanged) {
    AppFormField::Options o;
    o.label = label;
    o.initialValue = text;
    o.onChanged = std::move(onChanged);
    auto* field = new AppFormField(std::move(o), nullptr, parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setFixedWidth(kSupplyFieldWidth);
    // Compiled once and shared by all the fields. The validator matches the whole text, so "12.34"
    // can be typed but a third decimal or a minus sign is refused; an empty field and "12." also
    // pass, so the holder can receive either.
    static const QRegularExpression kDecimal(QStringLiteral("\\d*\\.?\\d{0,2}"));
    field->editor()->lineEdit()->setValidator(new QRegularExpressionValidator(kDecimal, field));
    return field;
}

} // namespace HIS_LOCAL
} // namespace

// The order of initialisation matters. The title reads the name before the argument is moved into
// drug_, and the holder reads the id from drug_, which works because drug_ is declared before
// holder_. A drug without an id gives the holder an empty one.
PharmacyItemDetailScreen::PharmacyItemDetailScreen(QWidget* parent, Drug drug)
    : DivavEduvAlertDialog(parent, QString::fromStdString(drug.name.value_or(""))), drug_(std::move(drug)),
      holder_(drug_.id.value_or("")) {
    setObjectName(QStringLiteral("pharmacyItemDetail"));
    setBodyWidthFactor(0.9);
    bodyLayout()->setSpacing(HIS_LOCAL::kGap);
    // The cards appear in the order they are added here; the chatter is added later by render and
    // so lands below them.
    addChild(buildHeader());
    addChild(buildSupplies());
    addChild(buildStock());
    addChild(buildMoves());
    // Connected only after the cards exist, since render uses the name, dose and row widgets
    // without testing them. The direct call then shows the state the holder has before any further
    // change.
    connect(&holder_, &PharmacyItemDetailProvider::changed, this, &PharmacyItemDetailScreen::render);
    render();
}

// Left to the base class, the grids would be deleted only after holder_ and the table metas, as
// members are destroyed before child widgets.
PharmacyItemDetailScreen::~PharmacyItemDetailScreen() {
    // The grids' callbacks reach the holder: they go first.
    delete stock_;
    // Render tests both grid pointers, so clearing them keeps a late change signal from touching a
    // deleted grid.
    stock_ = nullptr;
    delete moves_;
    moves_ = nullptr;
}

// The dialog's answer is dropped: edits are saved through the holder, not handed back to the
// caller.
QCoro::Task<void> PharmacyItemDetailScreen::open(QWidget* parent, Drug drug) {
    (void)co_await showModal(new PharmacyItemDetailScreen(parent, std::move(drug)));
}

// Leaves both labels empty; render fills them from the product.
QWidget* PharmacyItemDetailScreen::buildHeader() {
    const theme::Tokens& t = theme::current();
    auto* card = new AppCard(nullptr, {}, nullptr, theme::cardPadding(), body());
    card->setObjectName(QStringLiteral("pharmacyItemHeader"));
    auto* box = new QWidget(card);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    name_ = new QLabel(box);
    name_->setObjectName(QStringLiteral("pharmacyItemName"));
    name_->setFont(theme::fontFor(t, t.titleMedium));
    column->addWidget(name_);
    dose_ = new QLabel(box);
    dose_->setObjectName(QStringLiteral("pharmacyItemDose"));
    // Starts from the label's own font so that only the size changes.
    QFont small = dose_->font();
    small.setPointSizeF(11);
    dose_->setFont(small);
    column->addWidget(dose_);
    card->setChild(box);
    return card;
}

// The search field sits in the card's header and adds to the list through the holder. The row area
// stays empty here and is filled by buildSupplyRows.
QWidget* PharmacyItemDetailScreen::buildSupplies() {
    AppAutoCompleteAsync::Options o;
    o.hintText = translate("Search");
    o.search = [](QString text) { return AutoCompleteFunctions::searchService(std::move(text)); };
    o.itemBuilder = [](const QString& value, const QString& typed) -> QWidget* {
        return new AsyncServiceListTile(value, typed);
    };
    // Becomes null when the holder is destroyed, so a callback that fires late does nothing.
    QPointer<PharmacyItemDetailProvider> holder(&holder_);
    o.onSelected = [holder](const AutocompleteItem& item) {
        if (holder) holder->onChooseDrug(item);
    };
    search_ = new AppAutoCompleteAsync(std::move(o), nullptr, body());
    search_->setObjectName(QStringLiteral("pharmacyItemSupplySearch"));
    // Three tenths of the parent window's width, measured once while building. Without a parent
    // the width is taken as 1280, which gives 384.
    const QWidget* window = parentWidget() ? parentWidget()->window() : nullptr;
    search_->setFixedWidth(static_cast<int>((window ? window->width() : 1280) * 0.3));

    auto* card = new AppCard(nullptr, translate("Supplies"), search_, theme::cardPadding(), body());
    card->setObjectName(QStringLiteral("pharmacyItemSupplies"));
    auto* box = new QWidget(card);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    // The rows get a widget of their own, so render can hide or refill them without disturbing the
    // divider and "Save" below.
    rows_ = new QWidget(box);
    rows_->setObjectName(QStringLiteral("pharmacyItemSupplyRows"));
    rowsLayout_ = new QVBoxLayout(rows_);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(rows_);
    column->addWidget(new AppDivider(1, box));
    // The captured pointer lives in the callback object rather than in the coroutine, so nothing
    // reads it again after the wait.
    save_ = new AppSolidButton(translate("Save"), [holder]() -> QCoro::Task<void> {
        if (holder) co_await holder->saveSupplies();
    }, box);
    save_->setObjectName(QStringLiteral("pharmacyItemSupplySave"));
    column->addWidget(save_, 0, Qt::AlignRight);
    card->setChild(box);
    return card;
}

// Empties the row area and builds it again from the holder's list. Render calls it only when the
// supplies revision has moved.
void PharmacyItemDetailScreen::buildSupplyRows() {
    // takeAt hands over the layout item but not its widget, so each is disposed of separately.
    // Dividers lie in the same layout and are cleared by the same loop.
    while (QLayoutItem* item = rowsLayout_->takeAt(0)) {
        // A row's own remove button may be the caller: the row goes once the click is over.
        if (QWidget* w = item->widget()) {
            // Hidden first, because a widget without a parent would otherwise count as a window of
            // its own. Detaching it also keeps old rows from being found under rows_ until they
            // are deleted.
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        delete item;
    }
    const auto& supplies = holder_.supplies();
    QPointer<PharmacyItemDetailProvider> holder(&holder_);
    // The callbacks of a row keep its index, not the supply. The rows must therefore be rebuilt
    // whenever the list shifts: once the supply at 1 is removed, the old row 2 would address the
    // wrong entry.
    for (int i = 0; i < static_cast<int>(supplies.size()); ++i) {
        const ServiceSupply& supply = supplies[i];
        // Dividers go between rows only, so three supplies get two.
        if (i > 0) rowsLayout_->addWidget(new AppDivider(1, rows_));
        auto* row = new QWidget(rows_);
        row->setObjectName(QStringLiteral("pharmacyItemSupplyRow"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(HIS_LOCAL::kGap);
        line->addWidget(new QLabel(QStringLiteral("%1.").arg(i + 1), row));
        // A supply without a service, or whose service has no name, still gets its row, with an
        // empty name.
        const std::string name = supply.service ? supply.service->name.value_or("") : std::string();
        line->addWidget(new QLabel(QString::fromStdString(name), row), 1);
        // Only the first row's fields carry labels.
        const bool first = i == 0;
        line->addWidget(HIS_LOCAL::supplyField(row, "pharmacyItemSupplyQuantity", first ? translate("Quantity") : QString(),
                                               HIS_LOCAL::numberText(supply.quantity), [holder, i](const QString& text) {
                                                   if (holder) holder->onChangeQuantity(i, text);
                                               }));
        line->addWidget(HIS_LOCAL::supplyField(row, "pharmacyItemSupplySize", first ? translate("Size") : QString(),
                                               QString::fromStdString(supply.size.value_or("")),
                                               [holder, i](const QString& text) {
                                                   if (holder) holder->onChangeSize(i, text);
                                               }));
        auto* remove = new AppIconButton(Glyph::bin, [holder, i] {
            if (holder) holder->onRemoveSupply(i);
        }, row);
        remove->setObjectName(QStringLiteral("pharmacyItemSupplyRemove"));
        line->addWidget(remove);
        rowsLayout_->addWidget(row);
    }
}

QWidget* PharmacyItemDetailScreen::buildStock() {
    auto* card = new AppCard(nullptr, translate("Quantity"), nullptr, theme::cardPadding(), body());
    card->setObjectName(QStringLiteral("pharmacyItemStock"));
    QPointer<PharmacyItemDetailProvider> holder(&holder_);
    // Turning a page only asks the holder for it; the new rows arrive through render.
    stockMeta_ = holderPagedMeta(HIS_LOCAL::stockColumns(), [holder](int page) {
        if (holder) holder->onChangePage(page);
    });
    stockMeta_->showSearch = false;
    stockMeta_->showSummary = true;
    // The table and stockMeta_ share one meta, which render needs again for each page it shows.
    stock_ = new AppTable(stockMeta_, {}, card);
    stock_->setObjectName(QStringLiteral("pharmacyItemStockGrid"));
    stock_->setMinimumHeight(300);
    card->setChild(stock_);
    return card;
}

QWidget* PharmacyItemDetailScreen::buildMoves() {
    auto* card = new AppCard(nullptr, translate("Expanses"), nullptr, theme::cardPadding(), body());
    card->setObjectName(QStringLiteral("pharmacyItemMoves"));
    QPointer<PharmacyItemDetailProvider> holder(&holder_);
    // The moves have a pager of their own in the holder, so turning their page must not go through
    // onChangePage, which serves the stock grid.
    moveMeta_ = holderPagedMeta(HIS_LOCAL::moveColumns(), [holder](int page) {
        if (holder) holder->onChangePageStockMoveLine(page);
    });
    moveMeta_->showSearch = false;
    moves_ = new AppTable(moveMeta_, {}, card);
    moves_->setObjectName(QStringLiteral("pharmacyItemMoveGrid"));
    moves_->setMinimumHeight(300);
    card->setChild(moves_);
    return card;
}

// Runs on every change of the holder and can be repeated freely: it sets texts and pages anew, and
// guards the two steps that create widgets.
void PharmacyItemDetailScreen::render() {
    const auto& product = holder_.productTemplate();
    name_->setText(product ? QString::fromStdString(product->name().value_or("")) : QString());
    // A dose of "500" with the unit "mg" reads "500 mg" after the label. Missing parts count as
    // empty, so before the product is read only the label and its colon show.
    const std::string dose = product ? product->dose().value_or("") : std::string();
    const std::string unit = product ? product->drugDoseUnitText().value_or("") : std::string();
    dose_->setText(translate("Dose") + QStringLiteral(": ") + QString::fromStdString(dose + " " + unit));

    rows_->setVisible(holder_.showsSupplies());
    // Rebuilding replaces the editors and would take the focus and cursor from a user who is
    // typing, so it happens only for a new revision. The start value -1 makes the first render
    // build the rows for a count that begins at zero.
    if (shownRevision_ != holder_.suppliesRevision()) {
        shownRevision_ = holder_.suppliesRevision();
        buildSupplyRows();
    }

    if (stock_)
        showHolderPage(*stock_, *stockMeta_,
                       {holder_.quantPage(), holder_.quantTotalPage(), holder_.quantTotalCount(),
                        rowsOfRecords(holder_.stockQuants()), false});
    // The last value is the loading flag; this dialog passes false for both grids.
    if (moves_)
        showHolderPage(*moves_, *moveMeta_,
                       {holder_.movePage(), holder_.moveTotalPage(), holder_.moveTotalCount(),
                        rowsOfRecords(holder_.stockMoveLines()), false});

    // Created once, as soon as a product is there, since it needs the product's id and message
    // ids. Later renders keep it, along with the ids it was given then.
    if (product && !chatter_) {
        chatter_ = new OdooChatter(product->messageFollowerIds, product->messageIds, "product.template", product->id, body());
        chatter_->setObjectName(QStringLiteral("pharmacyItemChatter"));
        addChild(chatter_);
    }
}

} // namespace his

#include "moc_pharmacy_item_detail_screen.cpp"
