/*
 * Builds the dialog in which a drug-order collection is set up, with a draft object holding all of
 * its state. The fields write their choices into the draft, and its changed signal calls render,
 * which copies dates, wards, preview and total back into the widgets. "Order" saves the draft,
 * closes the dialog with true and opens the detail of what was made. The dialog can be closed
 * while a save is running, so order checks that it still exists before going on.
 */
#include "ui/pharmacy/pharmacy_order_create_dialog.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QTimer>
#include <QLabel>
#include <QVBoxLayout>

#include "core/app/dialogs/pharmacy_dialogs.h"
#include "core/base/json_parse.h"
#include "core/base/log.h"
#include "core/base/record.h"
#include "core/directory/location.h"
#include "core/lookup/autocomplete_sources.h"
#include "core/store/app_enums.h"
#include "core/store/translator.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_date_picker.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_loading.h"
#include "ui/common/app_widgets.h"
#include "ui/common/modal_surface.h"
#include "ui/common/screen_ports.h"
#include "ui/pharmacy/order_preview_grid.h"
#include "ui/pharmacy/pharmacy_order_details_screen.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

constexpr int kFieldGap = 16;

// The location a suggestion carries as JSON text; nothing when it does not read as one.
std::optional<Location> locationOf(const QString& value) {
    // Text that is not JSON comes back as a discarded value, which is no object either, so one
    // test covers both cases.
    const Json json = parseJsonOrDiscarded(value.toStdString());
    if (!json.is_object()) return std::nullopt;
    // An object can still have fields of the wrong kind. That is logged and treated as no
    // location, so the error does not escape into the field's callback.
    try {
        return Location::fromJson(json);
    } catch (const RecordReadError& e) {
        diag::printError(std::string("PharmacyOrderCreateDialog: the warehouse does not read: ") + e.what());
        return std::nullopt;
    }
}

AppDatePicker* dateField(QWidget* parent, const char* name, const QString& label, const DateTime& date,
                         std::function<void(std::optional<DateTime>)> onChange) {
    AppDatePicker::Options o;
    o.label = label;
    o.selectedDate = date;
    o.onChange = std::move(onChange);
    auto* field = new AppDatePicker(std::move(o), nullptr, parent);
    field->setObjectName(QString::fromLatin1(name));
    return field;
}

// Keeps "no ward" apart from a ward with an empty id: only the former clears the selection.
std::optional<QString> wardValue(const std::optional<std::string>& ward) {
    if (!ward) return std::nullopt;
    return QString::fromStdString(*ward);
}

} // namespace HIS_LOCAL
} // namespace

// The widgets are created before the draft's signal is connected, as render uses them without
// testing for null. The order of the calls is the order on screen.
PharmacyOrderCreateDialog::PharmacyOrderCreateDialog(QWidget* parent, std::optional<DateTime> start,
                                                     std::optional<DateTime> end)
    : DivavEduvAlertDialog(parent, translate("Create")), draft_(start, end) {
    setObjectName(QStringLiteral("pharmacyOrderCreateDialog"));
    setBodyWidthFactor(0.8);
    const theme::Tokens& t = theme::current();
    QWidget* host = body();

    addChild(buildFieldRow());

    loading_ = new AppLoading(EnumLoading::svg, {}, nullptr, host);
    loading_->setObjectName(QStringLiteral("orderPreviewLoading"));
    addChild(loading_);
    notFound_ = new AppNotfound({}, host);
    notFound_->setObjectName(QStringLiteral("orderPreviewNotFound"));
    notFound_->setFixedSize(200, 200);
    // Added to the layout directly so that it can be centred.
    bodyLayout()->addWidget(notFound_, 0, Qt::AlignHCenter);

    auto* heading = new QLabel(translate("Drugs"), host);
    heading->setObjectName(QStringLiteral("orderPreviewHeading"));
    heading->setFont(theme::fontFor(t, t.titleMedium));
    addChild(heading);
    addChild(new AppDivider(1, host));
    // Render later only tells the grid to refresh and passes it no rows.
    grid_ = new OrderPreviewGrid(draft_, host);
    addChild(grid_);
    addChild(new AppDivider(1, host));
    total_ = new QLabel(host);
    total_->setObjectName(QStringLiteral("orderPreviewTotal"));
    total_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    total_->setFont(theme::fontFor(t, t.titleSmall));
    addChild(total_);

    // Leaves without a value, so the caller gets nothing rather than false.
    auto* cancel = new AppOutlinedButton(translate("Cancel"), [this] { leave(); });
    cancel->setObjectName(QStringLiteral("orderCreateCancel"));
    order_ = new AppSolidButton(translate("Order"), [this]() -> QCoro::Task<void> { co_await order(); });
    order_->setObjectName(QStringLiteral("orderCreateOrder"));
    setActions({cancel, order_});

    connect(&draft_, &OrderCollectionDraft::changed, this, [this] { render(); });
    // Shows the starting state first. The wards are asked for after the signal is connected, so
    // even an answer that comes at once is drawn.
    render();
    (void)draft_.getPractitionerWard();
}

// Lays out five fields of equal stretch: two dates, the ward and two warehouses. A change in their
// number must be carried over to the width sum in eventFilter.
QWidget* PharmacyOrderCreateDialog::buildFieldRow() {
    auto* row = new QWidget(body());
    row->setObjectName(QStringLiteral("orderCreateFields"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(HIS_LOCAL::kFieldGap);
    row->installEventFilter(this);  // the ward's box follows the row's width
    fields_ = row;

    start_ = HIS_LOCAL::dateField(row, "orderCreateStartDate", translate("Start_date"), draft_.startDate(),
                                  [this](std::optional<DateTime> date) { (void)draft_.onStartDateChanged(date); });
    layout->addWidget(start_, 1);
    end_ = HIS_LOCAL::dateField(row, "orderCreateEndDate", translate("End_date"), draft_.endDate(),
                                [this](std::optional<DateTime> date) { (void)draft_.onEndDateChanged(date); });
    layout->addWidget(end_, 1);

    AppDropdown::Options ward;
    ward.label = translate("Ward");
    // Starts disabled because there are no wards to choose from yet; render enables it once there
    // are options and the draft is not busy.
    ward.enabled = false;
    ward_ = new AppDropdown(
        {},
        [this](const std::optional<QString>& value) {
            std::optional<std::string> chosen;
            if (value) chosen = value->toStdString();
            (void)draft_.chooseWard(std::move(chosen));
        },
        std::move(ward), nullptr, row);
    ward_->setObjectName(QStringLiteral("orderCreateWard"));
    layout->addWidget(ward_, 1);

    source_ = buildWarehouseField("orderCreateSource", translate("Source_warehouse"), false);
    layout->addWidget(source_, 1);
    target_ = buildWarehouseField("orderCreateTarget", translate("Target_warehouse"), true);
    layout->addWidget(target_, 1);
    return row;
}

// A warehouse suggestion field; the target's suggestions lie under the chosen ward.
AppAutoCompleteAsync* PharmacyOrderCreateDialog::buildWarehouseField(const char* name, const QString& label,
                                                                      bool target) {
    AppAutoCompleteAsync::Options o;
    o.label = label;
    // The ward is read when a search runs, not when the field is built, so the next search follows
    // a changed ward. The source is not limited to the ward.
    o.search = [this, target](QString text) {
        AutoCompleteFunctions::LocationScope scope;
        scope.warehouse = true;
        if (target) scope.parentId = draft_.ward();
        return AutoCompleteFunctions::searchLocation(std::move(text), std::move(scope));
    };
    o.onSelected = [this, target](const AutocompleteItem& item) {
        std::optional<Location> location = HIS_LOCAL::locationOf(item.value);
        // A suggestion that does not read leaves the earlier choice in the draft as it was.
        if (!location) return;
        if (target) draft_.chooseTarget(std::move(location));
        else draft_.chooseSource(std::move(location));
    };
    // Clearing the field must also clear the draft, or the order would keep a warehouse that is no
    // longer shown.
    o.onClear = [this, target] {
        if (target) draft_.chooseTarget(std::nullopt);
        else draft_.chooseSource(std::nullopt);
    };
    auto* field = new AppAutoCompleteAsync(std::move(o), nullptr, body());
    field->setObjectName(QString::fromLatin1(name));
    return field;
}

// Runs on every change of the draft and sets each widget from it, so no widget keeps a state of
// its own that could drift.
void PharmacyOrderCreateDialog::render() {
    const bool busy = draft_.busy();
    start_->setSelectedDate(draft_.startDate());
    end_->setSelectedDate(draft_.endDate());
    std::vector<DropdownItem> options = draft_.wardOptions();
    const bool chooseable = !busy && !options.empty();
    // The items go in before the selected value, which is to be one of them.
    ward_->setItems(std::move(options));
    ward_->setSelectedValue(HIS_LOCAL::wardValue(draft_.ward()));
    ward_->setDropdownEnabled(chooseable);
    loading_->setVisible(busy);
    // Shown only when the draft is idle without a preview, so it never appears together with the
    // loading picture.
    notFound_->setVisible(!busy && !draft_.hasPreview());
    grid_->refresh();
    total_->setText(draft_.totalText());
    order_->setVisible(!busy);
    // The button stays enabled while its own click is still running, even if the draft can no
    // longer be ordered by then.
    order_->setButtonEnabled(draft_.canOrder() || order_->isLoading());
    // Waits for the next turn of the event loop, when the changes above can be measured. Naming
    // this as the context drops the call if the dialog is gone by then.
    QTimer::singleShot(0, this, [this] { growBodyWithContent(0.85); });
}

// Takes the four gaps off the row's width and shares the rest among five fields: 1064 gives (1064
// - 64) / 5 = 200. A row of 300 would give 47, so the floor of 80 applies. The test of ward_ is
// needed because the filter is installed before the ward is created. The event is passed on in
// every case.
bool PharmacyOrderCreateDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == fields_ && event->type() == QEvent::Resize && ward_)
        ward_->setBoxWidth(std::max(80, (fields_->width() - 4 * HIS_LOCAL::kFieldGap) / 5));
    return DivavEduvAlertDialog::eventFilter(watched, event);
}

// A failed save leaves the dialog open with the draft as it stands, so the user can try again.
QCoro::Task<void> PharmacyOrderCreateDialog::order() {
    // The dialog may be deleted during the wait; the guarded pointer is a local, so it can still
    // be tested afterwards.
    const QPointer<PharmacyOrderCreateDialog> self(this);
    const bool created = co_await draft_.save();
    if (!created || !self) co_return;
    // The new collection is found by nothing but its id: its detail opens for the next steps.
    const std::optional<PharmacyOrderCollection> made = draft_.created();
    // The collection was copied out of the draft first, so opening the detail does not depend on
    // the dialog. One without an id still answers true but opens nothing.
    leave(true);
    if (made && made->id) openOrderCollectionDetail(*made);
}

QCoro::Task<std::optional<bool>> PharmacyOrderCreateDialog::open(QWidget* parent, std::optional<DateTime> start,
                                                                  std::optional<DateTime> end) {
    co_return co_await showModalBool(new PharmacyOrderCreateDialog(parent, start, end));
}

// Ties the key to the dialog, so a caller needs only the registry and a period, not this class.
void registerPharmacyOrderCreateDialog(DialogRegistry& dialogs) {
    dialogs.add(pharmacy_dialogs::kCreateOrderCollection,
                [](QWidget* parent, OrderCollectionPeriodArgs period) -> QCoro::Task<std::optional<bool>> {
                    co_return co_await PharmacyOrderCreateDialog::open(parent, period.startDate, period.endDate);
                });
}

} // namespace his

#include "moc_pharmacy_order_create_dialog.cpp"
