/*
 * Builds the page for one ward drug-order collection: a title row with the print and workflow
 * buttons over a grid of drug lines. The provider member holder_ keeps the state. Its changed
 * signal runs render(), which refreshes the step button and the not-found mark and passes the
 * table version to the rebuild host; the host calls buildGrid() for a grid. Printing first awaits
 * the signed-in practitioner and then sends the holder's labels to the printer. A free function at
 * the end opens this page in a tab from a collection.
 */
#include "ui/pharmacy/pharmacy_order_details_screen.h"

#include <memory>
#include <optional>
#include <string>

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTableView>
#include <QVBoxLayout>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/app/table/table_meta.h"
#include "core/app/ui_ports.h"
#include "core/directory/practitioner.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_loading.h"
#include "ui/common/app_widgets.h"
#include "ui/common/rebuild_host.h"
#include "ui/common/scrolling_column.h"
#include "ui/common/table/app_table.h"
#include "ui/pharmacy/label_prints.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

using K = EnumTableColumnType;
using D = PharmacyOrderCollectionDetail;

// The drug column asks the holder for its text when a cell is read, because names can arrive after
// the rows are built. The other record columns read fields of the line itself.
TableColumns lineColumns(QPointer<PharmacyOrderDetailsProvider> holder) {
    return {
        {0, readOnlyColumn("", "№", K::rowIndex, 40)},
        {1, recordColumn<D>("dateCreated", "Ordered_date", &D::dateCreated, K::datetime, 130)},
        {20, recordColumn<D>("service/name", "Drug",
                             [holder](const D& line) -> std::optional<std::string> {
                                 // A cell read after the holder has gone gives no text instead of
                                 // following a dead pointer.
                                 if (!holder) return std::nullopt;
                                 return holder->drugName(line).toStdString();
                             })},
        {30, recordColumn<D>("requestedQuantity", "Requested_quantity", &D::requestedQuantity)},
        {40, recordColumn<D>("recievedQuantity", "Received_quantity", &D::recievedQuantity)},
        {11, recordColumn<D>("status", "Status", &D::status, K::status)},
    };
}

TableRows rowsOf(const std::vector<D>& lines) {
    TableRows rows;
    rows.reserve(lines.size());
    for (const D& line : lines) rows.push_back(TableRow::of(line));
    return rows;
}

// Gives a null pointer when no provider set is current, so callers handle that case and a missing
// user with one test.
QCoro::Task<std::shared_ptr<const Practitioner>> signedInPractitioner() {
    AppProviders* providers = AppProviders::current();
    if (!providers) co_return std::shared_ptr<const Practitioner>();
    co_return co_await providers->app().getLoggedUser();
}

} // namespace HIS_LOCAL
} // namespace

PharmacyOrderDetailsScreen::PharmacyOrderDetailsScreen(const QString& id, QWidget* parent)
    : QWidget(parent), holder_(id.toStdString()) {
    setObjectName(QStringLiteral("pharmacyOrderDetailsScreen"));
    const auto& t = theme::current();
    ScrollingColumn page(this, QStringLiteral("pharmacyOrderDetailsScroll"));
    QWidget* content = page.content();
    QVBoxLayout* column = page.column();

    auto* card = new AppCard(nullptr, {}, nullptr, theme::margins(t.space.lg, t.space.sm), content);
    card->setObjectName(QStringLiteral("pharmacyOrderDetailsCard"));
    auto* body = new QWidget(card);
    auto* inner = new QVBoxLayout(body);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(t.space.sm);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(t.space.sm);
    title_ = new QLabel(translate("Details"), body);
    title_->setObjectName(QStringLiteral("pharmacyOrderDetailsTitle"));
    title_->setFont(theme::fontFor(t, t.titleMedium));
    titleRow->addWidget(title_);
    titleRow->addStretch(1);
    print_ = new AppSolidButton(translate("Print"), [this]() -> QCoro::Task<void> { co_await print(); }, body);
    print_->setObjectName(QStringLiteral("pharmacyOrderPrint"));
    titleRow->addWidget(print_);
    // The button's handler holds a QPointer to the holder, so a click handled after the holder is
    // destroyed does nothing.
    QPointer<PharmacyOrderDetailsProvider> holder(&holder_);
    step_ = new AppSolidButton(QString(), [holder]() -> QCoro::Task<void> {
        if (holder) co_await holder->runNextStep();
    }, body);
    step_->setObjectName(QStringLiteral("pharmacyOrderStep"));
    titleRow->addWidget(step_);
    inner->addLayout(titleRow);
    notFound_ = new AppNotfound({}, body);
    notFound_->setObjectName(QStringLiteral("pharmacyOrderNotFound"));
    inner->addWidget(notFound_, 0, Qt::AlignHCenter);
    // The host starts at the holder's present table version; render() hands it the later ones.
    host_ = new RebuildHost([this](QWidget* parent) { return buildGrid(parent); }, holder_.tableVersion(), body);
    host_->setObjectName(QStringLiteral("pharmacyOrderGridHost"));
    host_->setMinimumHeight(400);
    inner->addWidget(host_, 1);
    card->setChild(body);
    column->addWidget(card, 1);
    page.finish();

    // The signal reports later changes only, so the first state is drawn by hand. render() uses
    // step_ and notFound_ without a null test, so both must exist by now.
    connect(&holder_, &PharmacyOrderDetailsProvider::changed, this, &PharmacyOrderDetailsScreen::render);
    render();
}

PharmacyOrderDetailsScreen::~PharmacyOrderDetailsScreen() {
    // The grid's cells read the holder: the grid goes first.
    delete host_;
    // table() and render() test this pointer, so they skip the grid once it is deleted.
    host_ = nullptr;
}

AppTable* PharmacyOrderDetailsScreen::table() const {
    return host_ ? qobject_cast<AppTable*>(host_->child()) : nullptr;
}

void PharmacyOrderDetailsScreen::render() {
    const PharmacyOrderDetailsProvider::Step step = holder_.nextStep();
    // Step::None hides the button; any other step shows it with the text that belongs to that
    // step.
    step_->setVisible(step != PharmacyOrderDetailsProvider::Step::None);
    step_->setText(translate(PharmacyOrderDetailsProvider::stepTextKey(step)));
    notFound_->setVisible(holder_.notFound());
    if (host_) host_->setRevision(holder_.tableVersion());
    // The grid is looked up after setRevision(), so the refresh goes to the grid the host holds at
    // that moment.
    if (AppTable* grid = table()) grid->cellTextsChanged();  // the drug names as they come
}

// Rows are handed over once, at construction. render() does not replace them, so changed lines
// show up when a new table version makes the host build another grid.
QWidget* PharmacyOrderDetailsScreen::buildGrid(QWidget* parent) {
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = EnumTableType::full;
    meta->rowHeight = kRowHeight;
    meta->showPagination = false;
    meta->columns = HIS_LOCAL::lineColumns(QPointer<PharmacyOrderDetailsProvider>(&holder_));
    AppTable::Options options;
    options.rows = HIS_LOCAL::rowsOf(holder_.lines());
    auto* grid = new AppTable(meta, std::move(options), parent);
    grid->setObjectName(QStringLiteral("pharmacyOrderLines"));
    return grid;
}

QCoro::Task<void> PharmacyOrderDetailsScreen::print() {
    // The page can be closed while the user lookup is awaited, so self is tested before any member
    // is touched.
    const QPointer<PharmacyOrderDetailsScreen> self(this);
    const std::shared_ptr<const Practitioner> practitioner = co_await HIS_LOCAL::signedInPractitioner();
    if (!self) co_return;
    if (!practitioner) {
        const QString message = QStringLiteral("User not logged in");
        co_await Ports::popup().error(message);
        co_return;
    }
    // The name and the labels are local values from here on, so printing goes on without the page.
    const Person printedBy = *practitioner;
    print::DrugLabelLines labels = self->holder_.labels();
    (void)co_await print::printDrugLabels(std::move(labels), printedBy);
}

void openOrderCollectionDetail(const PharmacyOrderCollection& collection) {
    // A collection without a location, or with an unnamed one, contributes an empty ward name to
    // the tab title.
    const std::string ward = collection.location ? collection.location->name.value_or("") : std::string();
    Ports::tabs().addTab(translate("Pharmacy_order").toStdString() + " " + ward,
                         "/pharmacy-order-details/" + collection.id.value_or(""));
}

} // namespace his

#include "moc_pharmacy_order_details_screen.cpp"
