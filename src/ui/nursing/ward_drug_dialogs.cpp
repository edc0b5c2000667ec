/*
 * Builds two ward drug dialogs and the functions that open them. AddPharmacyOrder gathers drug,
 * quantity and note in builder_, adds the signature on save and sends the result as one stock
 * picking. RegisterProductDispenseDialog draws prescribed and dispensed lines from state_,
 * rebuilds both lists whenever state_ signals a change, and registers the chosen lines. Both ask
 * for a refusal before they send, and both watch themselves through a QPointer while they wait, as
 * the dialog can be closed meanwhile. A successful order closes its dialog, whereas a successful
 * dispense leaves its dialog open.
 */
#include "ui/nursing/ward_drug_dialogs.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/base/clock.h"
#include "core/base/json_parse.h"
#include "core/directory/practitioner.h"
#include "core/erp/stock_repo.h"
#include "core/lookup/autocomplete_sources.h"
#include "core/net/reply_message.h"
#include "core/pharmacy/pharmacy_records.h"
#include "core/store/translator.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_loading.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/app_widgets.h"
#include "ui/common/drawing/app_painter.h"
#include "ui/common/modal_surface.h"
#include "ui/common/popup_factory.h"
#include "ui/common/toast.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr int kPadHeight = 100;
constexpr int kNoteLines = 3;
constexpr int kCardGap = 16;
// Shared by the dose and quantity cells, so that these columns line up from row to row; the name
// takes the width that is left.
constexpr int kNumberWidth = 100;

std::vector<DropdownItem> issueTypes() {
    return {DropdownItem(translate("New_order"), QStringLiteral("0")), DropdownItem(translate("Re-order"), QStringLiteral("1")),
            DropdownItem(translate("Re-fill"), QStringLiteral("2"))};
}

// The ERP id of a chosen drug: its JSON's "id" as text.
std::optional<std::string> drugIdOf(const QString& value) {
    // Text that is not JSON fails the object check below, so it gives none just as an object
    // without an id does.
    const Json drug = parseJsonOrDiscarded(value.toStdString());
    if (!drug.is_object() || !drug.contains("id")) return std::nullopt;
    const Json& id = drug["id"];
    if (id.is_string()) return id.get<std::string>();
    // A numeric id becomes its JSON text, so 42 gives "42". Strings are returned before this,
    // because dump() would keep their quotes.
    if (id.is_number()) return id.dump();
    return std::nullopt;
}

QWidget* pairRow(QWidget* left, QWidget* right, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(theme::current().space.md);
    // The fields come in with the dialog body as parent. From here the row owns them, so they move
    // and are deleted with it.
    left->setParent(row);
    right->setParent(row);
    // Equal stretch factors share the row's spare width evenly between the two fields.
    line->addWidget(left, 1);
    line->addWidget(right, 1);
    return row;
}

// None both when there are no providers and when no practitioner is logged in, so callers must
// accept a missing id.
std::optional<std::string> loggedPractitionerId() {
    AppProviders* providers = AppProviders::current();
    if (!providers || !providers->app().loggedPractitioner()) return std::nullopt;
    return providers->app().loggedPractitioner()->id;
}

QLabel* readOnlyValue(const QString& label, const QString& value, bool showLabel, int width, QWidget* parent) {
    auto* box = new QLabel(parent);
    // With the label the text reads "Dose: 5", without it just "5".
    box->setText(showLabel ? label + QStringLiteral(": ") + value : value);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A width of 0 leaves the label free to stretch, which the name column relies on.
    if (width > 0) box->setFixedWidth(width);
    return box;
}

} // namespace HIS_LOCAL
} // namespace

AddPharmacyOrder::AddPharmacyOrder(QWidget* parent, std::optional<std::string> visitId)
    : DivavEduvAlertDialog(parent, translate("Add_pharmacy_order")), builder_(std::move(visitId)) {
    setObjectName(QStringLiteral("addPharmacyOrder"));
    setBodyWidth(720);
    const auto& t = theme::current();
    QWidget* body = this->body();

    AppDropdown::Options orderFor;
    orderFor.label = translate("Order_for");
    orderFor.width = 300;
    auto* date = new AppDropdown({}, [](const std::optional<QString>&) {}, orderFor, nullptr, body);
    date->setObjectName(QStringLiteral("pharmacyOrderFor"));
    AppAutoCompleteAsync::Options where;
    where.label = translate("Location");
    where.hintText = translate("Location");
    where.search = [](QString text) { return AutoCompleteFunctions::searchLocation(std::move(text)); };
    auto* location = new AppAutoCompleteAsync(std::move(where), nullptr, body);
    location->setObjectName(QStringLiteral("pharmacyOrderLocation"));
    addChild(HIS_LOCAL::pairRow(date, location, body));

    AppAutoCompleteAsync::Options drug;
    drug.label = translate("Drug_name");
    drug.hintText = translate("Drug_name");
    drug.required = true;
    drug.search = [](QString text) { return AutoCompleteFunctions::searchDrug(std::move(text)); };
    // The builder gets the id and not the shown name; a suggestion without a usable id sets it to
    // none.
    drug.onSelected = [this](const AutocompleteItem& item) { builder_.setDrugId(HIS_LOCAL::drugIdOf(item.value)); };
    // Clearing the field must clear the id too, or a save would still send the drug that is no
    // longer shown.
    drug.onClear = [this] { builder_.setDrugId(std::nullopt); };
    drug_ = new AppAutoCompleteAsync(std::move(drug), nullptr, body);
    drug_->setObjectName(QStringLiteral("pharmacyOrderDrug"));
    AppFormField::Options quantity;
    quantity.label = translate("Dispense_quantity");
    quantity.hintText = translate("Dispense_quantity");
    quantity.required = true;
    // Passed on as typed at each change; whether it will do is asked through refusal() when the
    // order is saved.
    quantity.onChanged = [this](const QString& text) { builder_.setQuantity(text.toStdString()); };
    quantity_ = new AppFormField(std::move(quantity), nullptr, body);
    quantity_->setObjectName(QStringLiteral("pharmacyOrderQuantity"));
    addChild(HIS_LOCAL::pairRow(drug_, quantity_, body));

    AppFormField::Options form;
    form.label = translate("Form");
    auto* formField = new AppFormField(std::move(form), nullptr, body);
    formField->setObjectName(QStringLiteral("pharmacyOrderForm"));
    AppDropdown::Options issue;
    issue.label = translate("Issue_type");
    issue.width = 300;
    auto* issueType = new AppDropdown(HIS_LOCAL::issueTypes(), [](const std::optional<QString>&) {}, issue, nullptr, body);
    issueType->setObjectName(QStringLiteral("pharmacyOrderIssueType"));
    addChild(HIS_LOCAL::pairRow(formField, issueType, body));

    auto* caption = new QLabel(translate("Signature"), body);
    caption->setObjectName(QStringLiteral("pharmacyOrderSignatureCaption"));
    QFont small = caption->font();
    small.setPointSize(10);
    caption->setFont(small);
    QPalette ink = caption->palette();
    ink.setColor(QPalette::WindowText, t.brandText);
    caption->setPalette(ink);
    addChild(caption);
    // The strokes stay in the pad and are not copied into builder_; save() reads them when it
    // builds the request.
    pad_ = new AppPainter(body);
    pad_->setObjectName(QStringLiteral("pharmacyOrderSignature"));
    pad_->setFixedHeight(HIS_LOCAL::kPadHeight);
    addChild(pad_);

    AppFormField::Options note;
    note.label = translate("Note");
    note.maxLines = HIS_LOCAL::kNoteLines;
    note.onChanged = [this](const QString& text) { builder_.setNote(text.toStdString()); };
    note_ = new AppFormField(std::move(note), nullptr, body);
    note_->setObjectName(QStringLiteral("pharmacyOrderNote"));
    addChild(note_);

    if (!builder_.hasVisit()) {
        auto* notice = new QLabel(translate("Stay_without_visit"), body);
        notice->setObjectName(QStringLiteral("pharmacyOrderNoVisit"));
        notice->setWordWrap(true);
        addChild(notice);
    }

    auto* cancel = new AppOutlinedButton(translate("Cancel"), [this] { leave(); }, this);
    cancel->setObjectName(QStringLiteral("pharmacyOrderCancel"));
    save_ = new AppSolidButton(translate("Sign & Save"), [this]() -> QCoro::Task<void> { co_await save(); }, this);
    save_->setObjectName(QStringLiteral("pharmacyOrderSave"));
    // The visit arrives through the constructor and no field here changes it, so the button's
    // state is settled once.
    save_->setEnabled(builder_.hasVisit());
    setActions({cancel, save_});
    // The whole form at once where the window allows, once it is laid out.
    QTimer::singleShot(0, this, [this] { fitBodyToContent(); });
}

QCoro::Task<void> AddPharmacyOrder::save() {
    QPointer<AddPharmacyOrder> self(this);
    // refusal() gives a translation key, or null when the order can go out. A refused order sends
    // nothing and leaves the dialog open with its input.
    if (const char* refusal = builder_.refusal()) {
        const QString message = translate(refusal);
        co_await PopupFactory::showError(this, message);
        co_return;
    }
    // Time, signature and picking ids are read at this moment, before the wait, so edits made
    // while the request runs do not change what was sent.
    const CreateBodyStockPicking body = builder_.build(Clock::now(), pad_->points(), StockRepoImpl::stockPickingIds());
    const ResponseHelper<NoResult> reply = co_await StockRepoImpl::instance().createStockPicking(body);
    // If the dialog was closed during the request, neither toast nor error appears, even though
    // the order may have been saved. Past this point no member may be touched without this check.
    if (!self) co_return;
    if (reply.isSuccess) {
        Toast::success(translate("Order has been saved successfully"));
        // This value is what showAddPharmacyOrder() turns into its true result.
        leave(QVariant(true));
        co_return;
    }
    // The translated "Error" stands in when the reply brings no message of its own.
    const QString message = replyMessageOr(reply, translate("Error"));
    co_await PopupFactory::showError(self, message);
}

QCoro::Task<bool> showAddPharmacyOrder(QWidget* parent, std::optional<std::string> visitId) {
    auto* dialog = new AddPharmacyOrder(parent ? parent->window() : nullptr, std::move(visitId));
    const std::optional<QVariant> answer = co_await showModal(dialog);
    // Cancel leaves without a value, so closing that way gives false, the same as no answer at
    // all.
    co_return answer && answer->toBool();
}

RegisterProductDispenseDialog::RegisterProductDispenseDialog(QWidget* parent, NursingProvider* workspace)
    : DivavEduvAlertDialog(parent, translate("Register_product_dispense")) {
    setObjectName(QStringLiteral("registerProductDispense"));
    setBodyWidthFactor(0.8);
    // The workspace is read once here and its pointer is not kept. Without a workspace the state
    // starts as outpatient with an empty visit id and no record visit. The dialog is the parent of
    // the state, so the two are deleted together.
    state_ = new ProductDispenseState(workspace ? workspace->type() : EMRType::outpatient, workspace ? workspace->visitId() : std::string(),
                                      workspace ? workspace->recordVisitId() : std::optional<std::string>(), HIS_LOCAL::loggedPractitionerId(),
                                      this);
    QWidget* body = this->body();
    cards_ = new QWidget(body);
    auto* side = new QHBoxLayout(cards_);
    side->setContentsMargins(0, 0, 0, 0);
    side->setSpacing(HIS_LOCAL::kCardGap);
    // Builds one titled card with a scrolling column. The column widget is stored through the
    // lines reference, which is how prescriptionLines_ and dispensedLines_ get set for render().
    // Its object name is the card's name plus "Lines", such as "dispenseDispensedLines".
    const auto card = [&](const char* title, QWidget*& lines, const char* name) {
        auto* inner = new QScrollArea(cards_);
        inner->setWidgetResizable(true);
        inner->setFrameShape(QFrame::NoFrame);
        inner->viewport()->setAutoFillBackground(false);
        lines = new QWidget(inner->viewport());
        lines->setAutoFillBackground(false);
        lines->setObjectName(QString::fromLatin1(name) + QStringLiteral("Lines"));
        // render() casts this layout to QVBoxLayout without a check, so its type has to stay the
        // same.
        auto* column = new QVBoxLayout(lines);
        column->setContentsMargins(0, 0, 0, 0);
        inner->setWidget(lines);
        auto* box = new AppCard(nullptr, translate(title), nullptr, theme::cardPadding(), cards_);
        box->setObjectName(QString::fromLatin1(name));
        inner->setParent(box);
        box->setChild(inner);
        // Both cards get the same stretch, so they share the width of the dialog evenly.
        side->addWidget(box, 1);
        return box;
    };
    prescriptions_ = card("Prescriptions", prescriptionLines_, "dispensePrescriptions");
    dispensed_ = card("Dispensed", dispensedLines_, "dispenseDispensed");
    addChild(cards_);

    auto* cancel = new AppOutlinedButton(translate("Cancel"), [this] { leave(); }, this);
    cancel->setObjectName(QStringLiteral("dispenseCancel"));
    save_ = new AppSolidButton(translate("Save"), [this]() -> QCoro::Task<void> { co_await registerProductDispense(); }, this);
    save_->setObjectName(QStringLiteral("dispenseSave"));
    setActions({cancel, save_});
    // Connected once both columns exist, because render() uses them unchecked. The call below
    // draws whatever the state holds already.
    connect(state_, &ProductDispenseState::changed, this, &RegisterProductDispenseDialog::render);
    render();
}

void RegisterProductDispenseDialog::hostResized(const QSize& size) {
    DivavEduvAlertDialog::hostResized(size);
    // Leaves 400 pixels for the rest of the window but keeps the cards at 160 or more: a height of
    // 1000 gives 600, and a height of 500 would give 100 and is raised to 160. cards_ is null
    // until the constructor has made it.
    if (cards_) cards_->setFixedHeight(std::max(160, size.height() - 400));
}

// Makes one row for either list. Prescribed lines are choosable and get a checkbox; dispensed ones
// show text only.
QWidget* RegisterProductDispenseDialog::lineRow(const PrescriptionDetails& line, bool first, bool choosable, QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("dispenseLine"));
    auto* cells = new QHBoxLayout(row);
    cells->setContentsMargins(0, 0, 0, 0);
    // A line without an id gets an empty one here, which disables its checkbox below, as the state
    // tracks choices by id.
    const std::string id = line.id.value_or("");
    if (choosable) {
        auto* pick = new QCheckBox(row);
        pick->setObjectName(QStringLiteral("dispenseChoose"));
        // Set before toggled is connected, so that redrawing the list does not report the tick
        // back to the state as a new choice.
        pick->setChecked(state_->isChosen(id));
        // Choices are frozen while a request is being sent.
        pick->setEnabled(!state_->isSending() && !id.empty());
        QPointer<ProductDispenseState> state(state_);
        // The id is captured by value because line is a reference into the state's list, which may
        // change after this row is drawn. The QPointer covers a state that is already deleted when
        // the signal arrives.
        connect(pick, &QCheckBox::toggled, this, [state, id](bool on) {
            if (state) state->setChosen(id, on);
        });
        cells->addWidget(pick);
    }
    // A missing drug or a drug without a name shows as an empty cell, so the columns keep their
    // places.
    const QString name = QString::fromStdString(line.drug && line.drug->name ? *line.drug->name : std::string());
    const QString dose = line.drug ? QString::fromStdString(line.drug->dose) : QString();
    const QString quantity = QString::fromStdString(ProductDispenseState::quantityText(line.quantity));
    // The labels appear in the first row of each list only, where they serve as column headings.
    cells->addWidget(HIS_LOCAL::readOnlyValue(translate("Name"), name, first, 0, row), 1);
    cells->addWidget(HIS_LOCAL::readOnlyValue(translate("Dose"), dose, first, HIS_LOCAL::kNumberWidth, row));
    cells->addWidget(HIS_LOCAL::readOnlyValue(translate("Quantity"), quantity, first, HIS_LOCAL::kNumberWidth, row));
    return row;
}

// Throws away the rows of both lists and builds them anew from state_. Ticks survive this because
// lineRow() reads them back from the state, so nothing worth keeping may live in a row alone.
void RegisterProductDispenseDialog::render() {
    setLoading(state_->isLoading());
    for (QWidget* lines : {prescriptionLines_, dispensedLines_}) {
        auto* column = static_cast<QVBoxLayout*>(lines->layout());
        // takeAt() gives up ownership of the item, so it is deleted here. The loop also removes
        // the stretch added by the previous call, which has no widget.
        while (QLayoutItem* item = column->takeAt(0)) {
            // This can run inside the toggled signal of a checkbox in one of these rows, if the
            // state signals a change at once. deleteLater() lets that signal finish before its
            // sender goes.
            if (QWidget* w = item->widget()) w->deleteLater();
            delete item;
        }
    }
    bool first = true;
    for (const PrescriptionDetails& line : state_->prescriptionDetails()) {
        prescriptionLines_->layout()->addWidget(lineRow(line, first, true, prescriptionLines_));
        first = false;
    }
    // Reset so that the dispensed list gets labels in its own first row.
    first = true;
    for (const PrescriptionDetails& line : state_->dispensed()) {
        dispensedLines_->layout()->addWidget(lineRow(line, first, false, dispensedLines_));
        first = false;
    }
    // The stretch after the last row keeps a short list at the top of its card.
    static_cast<QVBoxLayout*>(prescriptionLines_->layout())->addStretch(1);
    static_cast<QVBoxLayout*>(dispensedLines_->layout())->addStretch(1);
    // Waits for the event loop, so the fit is made after the new rows are in place and the old
    // ones have been dropped.
    QTimer::singleShot(0, this, [this] { fitBodyToContent(); });
}

QCoro::Task<void> RegisterProductDispenseDialog::registerProductDispense() {
    QPointer<RegisterProductDispenseDialog> self(this);
    // A second press during a running request and a press with no prescribed lines both end here
    // without a message.
    if (state_->isSending() || state_->prescriptionDetails().empty()) co_return;
    // As with the order, a non-null refusal is a translation key, and nothing is sent.
    if (const char* refusal = state_->refusal()) {
        const QString message = translate(refusal);
        co_await PopupFactory::showError(this, message);
        co_return;
    }
    // No lines are passed, because the state already holds the choice made through the checkboxes.
    const ResponseHelper<NoResult> reply = co_await state_->registerProductDispense();
    if (!self) co_return;
    // The lists are not redrawn from here; they follow through the state's changed signal.
    if (reply.isSuccess) {
        Toast::success(translate("Successfully"));
        co_return;
    }
    const QString message = replyMessageOr(reply, translate("Error"));
    co_await PopupFactory::showError(self, message);
}

// The dialog never leaves with a value, so the caller learns only that it has closed.
QCoro::Task<void> showRegisterProductDispense(QWidget* parent, NursingProvider* workspace) {
    auto* dialog = new RegisterProductDispenseDialog(parent ? parent->window() : nullptr, workspace);
    (void)co_await showModal(dialog);
}

} // namespace his

#include "moc_ward_drug_dialogs.cpp"
