/*
 * Lets the user return a paid invoice in whole or in part, with a form for the reason and date
 * above an editable row per line. The model owns the data: form changes and typed quantities go
 * into it, and a quantity it refuses is put back in the field from its stored value. Its changed
 * signal refreshes just the loading state, while rows are built again by buildRows() after a
 * deletion. Rows refer to model lines by index, so that index must keep naming the same line while
 * the rows are on view.
 */
#include "ui/billing/return_invoice_dialog.h"

#include <QBoxLayout>
#include <QLabel>
#include <QTimer>

#include "core/billing/payment_order_provider.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/app_widgets.h"
#include "ui/common/form/app_form.h"
#include "ui/common/text_controller.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// The fields use the model's own keys, so the form's values can pass between the two without
// mapping. The reason is required, and the journal is shown but cannot be edited.
AppFormModel formModel() {
    AppFormColumn reason{.type = AppFormColumnType::text, .label = translate("Return_reason"),
                         .key = ReturnInvoiceModel::kReason, .required = true};
    AppFormColumn journal{.type = AppFormColumnType::text, .label = translate("Journal"), .key = ReturnInvoiceModel::kJournal};
    journal.enabled = false;
    AppFormColumn date{.type = AppFormColumnType::date, .label = translate("Return_date"), .key = ReturnInvoiceModel::kDate};
    AppFormModel model;
    model.rows = {AppFormRow{{std::move(reason), std::move(journal), std::move(date)}}};
    return model;
}

// An invoice named "A-17" gives "Return (A-17)" in English; with no invoice or no name the
// brackets stay empty.
QString titleOf(const ReturnInvoiceModel& model) {
    const auto& invoice = model.invoice();
    const QString name = invoice ? QString::fromStdString(invoice->name().value_or(std::string())) : QString();
    return translate("Return") + QStringLiteral(" (") + name + QStringLiteral(")");
}

AppFormField* readOnlyField(const QString& label, const QString& text, QWidget* parent) {
    AppFormField::Options o;
    o.label = label;
    o.initialValue = text;
    o.enabled = false;
    o.maxLines = 1;
    return new AppFormField(std::move(o), nullptr, parent);
}

// Takes the guarded pointer by value so that the coroutine keeps its own copy. A coroutine written
// as a capturing lambda would read its captures from the lambda object, which may be gone once it
// is suspended. Nothing touches the dialog after the wait.
QCoro::Task<void> runReturn(QPointer<ReturnInvoiceDialog> dialog) {
    if (dialog) co_await dialog->model().returnInvoice();
}

} // namespace HIS_LOCAL
} // namespace

ReturnInvoiceDialog::ReturnInvoiceDialog(QWidget* parent, PaymentOrderProvider& desk)
    : DivavEduvAlertDialog(parent), model_(desk, this) {
    setObjectName(QStringLiteral("returnInvoiceDialog"));
    setTitle(HIS_LOCAL::titleOf(model_));
    const auto& t = theme::current();

    AppForm::Options options;
    options.initialValues = model_.formValues();
    options.onChanged = [this](const FormValues& values) { model_.setFormValues(values); };
    form_ = new AppForm(HIS_LOCAL::formModel(), std::move(options), body());
    form_->setObjectName(QStringLiteral("returnInvoiceForm"));
    addChild(form_);

    auto* heading = new QLabel(translate("Lines"), body());
    heading->setObjectName(QStringLiteral("returnInvoiceLinesTitle"));
    heading->setFont(theme::fontFor(t, t.titleMedium));
    addChild(heading);
    addChild(new AppDivider(1, body()));
    auto* rowsBox = new QWidget(body());
    rowsBox->setObjectName(QStringLiteral("returnInvoiceLines"));
    rowsLayout_ = new QVBoxLayout(rowsBox);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(t.space.sm);
    addChild(rowsBox);

    // Ignored while the model is busy, so this button cannot close the dialog, and with it the
    // model, during a running return.
    cancel_ = new AppOutlinedButton(translate("Cancel"), [this] {
        if (!model_.isLoading()) leave();
    }, this);
    cancel_->setObjectName(QStringLiteral("returnInvoiceCancel"));
    QPointer<ReturnInvoiceDialog> self(this);
    return_ = new AppSolidButton(translate("Return"), [self]() { return HIS_LOCAL::runReturn(self); }, this);
    return_->setObjectName(QStringLiteral("returnInvoiceReturn"));
    setActions({cancel_, return_});

    // Rows are left alone here on purpose of this split: render() touches the loading state and
    // the button, so a field being typed in is not replaced under the cursor.
    connect(&model_, &ReturnInvoiceModel::changed, this, &ReturnInvoiceDialog::render);
    connect(&model_, &ReturnInvoiceModel::returned, this, [this] { leave(); });
    buildRows();
    render();
    // Started last, when both signals are connected and the buttons that render() uses exist.
    model_.start();
}

// Old rows go through deleteLater because the call may come from the delete button inside one of
// them, whose click handler is still running. Deleting the layout item does not delete its widget,
// so the two are handled separately.
void ReturnInvoiceDialog::buildRows() {
    while (QLayoutItem* item = rowsLayout_->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    rows_.clear();
    const auto& lines = model_.lines();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].deleted) continue;
        rowsLayout_->addWidget(buildRow(i, rows_.empty()));
    }
    // The body follows its rows once they are laid out.
    QTimer::singleShot(0, this, &DivavEduvAlertDialog::fitBodyToContent);
}

QWidget* ReturnInvoiceDialog::buildRow(std::size_t line, bool withLabels) {
    const ReturnLine& item = model_.lines()[line];
    QWidget* parent = rowsLayout_->parentWidget();
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("returnInvoiceLine"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(theme::current().space.sm);
    const auto label = [withLabels](const char* key) { return withLabels ? translate(key) : QString(); };

    auto* name = HIS_LOCAL::readOnlyField(label("Name"), QString::fromStdString(item.name), box);
    name->setObjectName(QStringLiteral("returnLineName"));
    row->addWidget(name, 3);
    auto* quantity = HIS_LOCAL::readOnlyField(label("Quantity"), item.quantityText(), box);
    quantity->setObjectName(QStringLiteral("returnLineQuantity"));
    row->addWidget(quantity, 1);

    // Owned by the row's box, so it goes with the row; the callback below guards its pointer for
    // that reason.
    auto* controller = new TextController(item.returnQuantityText(), box);
    AppFormField::Options o;
    o.label = label("Return_quantity");
    o.controller = controller;
    o.maxLines = 1;
    o.onChanged = [this, line](const QString& text) { typed(line, text); };
    QPointer<TextController> shown(controller);
    o.onEditingComplete = [this, line, shown] {
        // A field left empty shows the quantity that stands.
        if (shown && shown->text().trimmed().isEmpty()) {
            // Setting the text can come back through onChanged. The flag makes typed() ignore it,
            // so the restored text is not taken for user input.
            resetting_ = true;
            shown->setText(model_.lines()[line].returnQuantityText());
            resetting_ = false;
        }
    };
    auto* returnQuantity = new AppFormField(std::move(o), nullptr, box);
    returnQuantity->setObjectName(QStringLiteral("returnLineReturnQuantity"));
    row->addWidget(returnQuantity, 1);

    AppIconButton::Options icon;
    icon.tooltip = translate("Delete");
    icon.colorRole = &theme::Tokens::danger;
    // buildRows() schedules this very button for deletion, so nothing may follow it here that
    // needs the row.
    auto* remove = new AppIconButton(Glyph::bin, [this, line] {
        model_.deleteLine(line);
        buildRows();
    }, icon, box);
    remove->setObjectName(QStringLiteral("returnLineDelete"));
    // In the labelled row the button lines up with the bottom, beside the inputs and not the
    // labels; other rows centre it.
    row->addWidget(remove, 0, withLabels ? Qt::AlignBottom : Qt::AlignVCenter);
    rows_.push_back({line, box, returnQuantity, controller, remove});
    return box;
}

// While a reset is running the model is not asked at all. Otherwise updateQuantity decides: true
// leaves the text as typed, and false restores the stored quantity in the row of that line.
void ReturnInvoiceDialog::typed(std::size_t line, const QString& text) {
    if (resetting_ || model_.updateQuantity(line, text)) return;
    // Refused: the field shows the stored quantity again.
    for (const Row& row : rows_) {
        if (row.line != line) continue;
        resetting_ = true;
        row.controller->setText(model_.lines()[line].returnQuantityText());
        resetting_ = false;
    }
}

// The button is disabled along with the loading state, so a second return cannot be started from
// it while one is running.
void ReturnInvoiceDialog::render() {
    setLoading(model_.isLoading());
    return_->setButtonEnabled(!model_.isLoading());
}

QCoro::Task<void> showReturnDialog(QWidget* parent, PaymentOrderProvider& desk) {
    auto* dialog = new ReturnInvoiceDialog(parent, desk);
    (void)co_await showModal(dialog);
}

} // namespace his

#include "moc_return_invoice_dialog.cpp"
