/*
 * Builds the record's dialogs for an indication, a new episode and the order history, and
 * registers two of them, along with the health summary, under names other code can open. User
 * input goes into a state object created with the dialog, and that object's signals redraw the
 * widgets or close the dialog. Answers travel through a shared optional that is filled before
 * leave is called. The coroutine waiting on showModal holds its own pointer to it, so the answer
 * can be read whatever became of the dialog. A dialog dismissed without an answer leaves the
 * optional empty.
 */
#include "ui/emr/record_dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QVBoxLayout>

#include "core/app/dialogs/emr_dialogs.h"
#include "core/app/table/table_row.h"
#include "core/appointment/appointment.h"
#include "core/base/clock.h"
#include "core/base/date_extensions.h"
#include "core/base/json_parse.h"
#include "core/base/json_text.h"
#include "core/base/log.h"
#include "core/emr/emr_provider.h"
#include "core/lookup/autocomplete_sources.h"
#include "core/lookup/patient_appointment_pages.h"
#include "core/store/translator.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/form/app_form.h"
#include "ui/common/screen_ports.h"
#include "ui/common/suggestion_tiles.h"
#include "ui/common/profile/simple_profile_card.h"
#include "ui/common/table/app_table.h"
#include "ui/emr/appointment_pages_table.h"
#include "ui/emr/emr_health_summary_dialog.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// The slot owns the layout it is given, and the zero margins keep the slot's content flush with
// the field beside it.
QVBoxLayout* slotLayout(QWidget* slot) {
    auto* layout = new QVBoxLayout(slot);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

// The item's value is JSON text describing the type. Text that cannot be parsed or converted is
// logged and becomes nullopt, so an exception does not escape into the autocomplete's callback.
std::optional<HsSubType> typeOf(const AutocompleteItem& item) {
    try {
        return HsSubType::fromJson(parseJsonOrThrow(item.value.toStdString()));
    } catch (const std::exception& e) {
        diag::print(std::string("Health-service type not read: ") + e.what());
        return std::nullopt;
    }
}

// Arguments that are not an object, a missing key and a value that is not a string give the same
// empty text, so callers cannot tell these cases apart from an empty string that was really sent.
std::string textArgument(const Json& arguments, const char* key) {
    if (!arguments.is_object()) return {};
    const auto it = arguments.find(key);
    return it != arguments.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// These keys are what the opener of the registered dialog reads, so renaming one changes the
// contract with it.
Json zaaltJson(const ZaaltAnswer& answer) {
    return Json{{"typeCode", answer.typeCode}, {"subTypeCode", answer.subTypeCode}, {"description", answer.description}};
}

} // namespace HIS_LOCAL
} // namespace

// --- EmrZaaltDialog

EmrZaaltDialog::EmrZaaltDialog(QWidget* parent, std::optional<std::string> descriptions)
    : DivavEduvAlertDialog(parent, translate("Заалт үүсгэх")), state_(new ZaaltState(std::move(descriptions), this)) {
    setObjectName(QStringLiteral("emrZaaltDialog"));
    setLoading(false);
    // The type search and, once a type is chosen, its sub-types beside it.
    auto* choices = new QWidget;
    choices->setObjectName(QStringLiteral("zaaltChoices"));
    auto* row = new QHBoxLayout(choices);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(theme::current().space.md);

    AppAutoCompleteAsync::Options type;
    type.label = translate("Тусламж үйлчилээний төрөл");
    type.required = true;
    type.search = [](QString text) { return AutoCompleteFunctions::searchHsTypeSubTypeCode(std::move(text)); };
    type.itemBuilder = [](const QString& value, const QString& typed) -> QWidget* {
        return new AsyncHsTypeListTile(value, typed);
    };
    // The callbacks below hold a guarded pointer because widgets and state are torn down together
    // with the dialog, in an order the callbacks should not depend on. A late call then finds null
    // and does nothing.
    const QPointer<ZaaltState> state = state_;
    // An unreadable item still reaches choose, as nullopt. The return value is dropped; the
    // sub-types appear when the state signals changed and renderSubTypes runs.
    type.onSelected = [state](const AutocompleteItem& item) {
        if (state) (void)state->choose(HIS_LOCAL::typeOf(item));
    };
    auto* typeField = new AppAutoCompleteAsync(std::move(type), nullptr, choices);
    typeField->setObjectName(QStringLiteral("zaaltType"));
    row->addWidget(typeField, 1);

    // The slot keeps its place in the row for the dialog's lifetime, while renderSubTypes swaps
    // the dropdown inside it. While the slot is hidden, the type field takes the whole row.
    subTypeSlot_ = new QWidget(choices);
    subTypeSlot_->setObjectName(QStringLiteral("zaaltSubTypeSlot"));
    HIS_LOCAL::slotLayout(subTypeSlot_);
    row->addWidget(subTypeSlot_, 1);
    addChild(choices);

    AppFormField::Options description;
    description.label = translate("Тайлбар");
    // The state is read once here. From then on text flows one way, from the field into the state
    // through onChanged.
    description.initialValue = QString::fromStdString(state_->description());
    description.maxLines = 3;
    description.onChanged = [state](const QString& text) {
        if (state) state->setDescription(text.toStdString());
    };
    auto* descriptionField = new AppFormField(std::move(description));
    descriptionField->setObjectName(QStringLiteral("zaaltDescription"));
    addChild(descriptionField);

    // Leaving without writing answer_ is what makes ask return nothing.
    auto* cancel = new AppOutlinedButton(translate("Cancel"), [this] { leave(); });
    cancel->setObjectName(QStringLiteral("zaaltCancel"));
    // Saving is synchronous; the coroutine form is there because the button takes an action that
    // returns a task.
    auto* saveButton = new AppSolidButton(translate("Save"), [this]() -> QCoro::Task<void> {
        save();
        co_return;
    });
    saveButton->setObjectName(QStringLiteral("zaaltSave"));
    setActions({cancel, saveButton});

    // The direct call after connecting sets up the first view, since no change has been signalled
    // to this dialog yet.
    connect(state_, &ZaaltState::changed, this, &EmrZaaltDialog::renderSubTypes);
    renderSubTypes();
}

QCoro::Task<std::optional<ZaaltAnswer>> EmrZaaltDialog::ask(QWidget* parent, std::optional<std::string> descriptions) {
    auto* dialog = new EmrZaaltDialog(parent, std::move(descriptions));
    // Copies the shared pointer before waiting, so the answer outlives the dialog and no member is
    // read after the modal has ended.
    const auto answer = dialog->answer_;
    co_await showModal(dialog);
    co_return *answer;
}

void EmrZaaltDialog::save() {
    // The state decides whether the input is complete. An empty result returns early and keeps the
    // dialog open with what was entered.
    const std::optional<ZaaltAnswer> answer = state_->save();
    if (!answer) return;
    *answer_ = answer;
    // Must come after the answer is stored, because leaving ends the wait in ask, which then reads
    // it.
    leave(true);
}

// Runs on each change of the state, including ones that do not touch the dropdown, such as a new
// type with the same sub-types. It therefore compares what is shown with what the state holds
// before rebuilding.
void EmrZaaltDialog::renderSubTypes() {
    // No sub-types are offered before a type is chosen.
    subTypeSlot_->setVisible(state_->type().has_value());
    // The dropdown is made again only when its options or its choice changed.
    bool same = shownSubTypes_.size() == state_->subTypes().size() && shownSubType_ == state_->subType() &&
                !subTypeSlot_->layout()->isEmpty();
    // The sizes were compared first, so the index is valid in both lists. Options are matched by
    // value alone. For example, with values A, B shown and A, C in the state, the loop stops after
    // index 1 and the dropdown is rebuilt.
    for (std::size_t i = 0; same && i < shownSubTypes_.size(); ++i)
        same = shownSubTypes_[i].value == state_->subTypes()[i].value;
    if (same) return;
    shownSubTypes_ = state_->subTypes();
    shownSubType_ = state_->subType();
    // takeAt hands the layout item to the caller, so it is deleted here. The widget goes through
    // deleteLater instead, because this method can be reached from the old dropdown's own
    // callback, where deleting it at once would destroy an object still in use.
    while (QLayoutItem* item = subTypeSlot_->layout()->takeAt(0)) {
        if (QWidget* old = item->widget()) old->deleteLater();
        delete item;
    }
    AppDropdown::Options options;
    options.label = translate("Заалт үйлчилгээ");
    options.required = true;
    // With no choice made the option stays unset, so the dropdown starts without a selection.
    if (shownSubType_) options.selectedValue = QString::fromStdString(*shownSubType_);
    const QPointer<ZaaltState> state = state_;
    auto* dropdown = new AppDropdown(
        shownSubTypes_,
        [state](const std::optional<QString>& value) {
            // A cleared dropdown is passed on as nullopt, which keeps "nothing chosen" distinct
            // from an empty code.
            if (state) state->chooseSubType(value ? std::optional<std::string>(value->toStdString()) : std::nullopt);
        },
        std::move(options));
    dropdown->setObjectName(QStringLiteral("zaaltSubType"));
    subTypeSlot_->layout()->addWidget(dropdown);
}

// --- EpisodeCreateDialog

EpisodeCreateDialog::EpisodeCreateDialog(QWidget* parent, EpisodeCreateInputs inputs, LoggedPractitioner logged)
    : DivavEduvAlertDialog(parent, translate("Create")),
      state_(new EpisodeCreateState(std::move(inputs), std::move(logged), this)) {
    setObjectName(QStringLiteral("episodeCreateDialog"));
    setLoading(false);
    // Set before values_ is copied into the form's initial values, so the form shows the start
    // time and a create without any edit still sends it.
    values_.set("plannedStartDate", Clock::now());
    // Equal flex makes a lone column fill its row and lets the two dates share theirs in halves.
    const auto full = [](AppFormColumnType type, const char* label, const char* key) {
        return AppFormColumn{.flex = 1, .type = type, .label = translate(label), .key = key};
    };
    AppFormModel model{.rows = {
                           AppFormRow{{full(AppFormColumnType::text, "Title", "title")}},
                           AppFormRow{{full(AppFormColumnType::date, "Planned_start_time", "plannedStartDate"),
                                       full(AppFormColumnType::date, "Planned_end_time", "plannedEndDate")}},
                           AppFormRow{{full(AppFormColumnType::text, "Outcome", "outcome")}},
                           AppFormRow{{full(AppFormColumnType::text, "Comment", "comment")}},
                       }};
    AppForm::Options options;
    options.initialValues = values_;
    // The form reports its whole set of values, which replaces the earlier one. The create button
    // reads values_ when it is pressed.
    options.onChanged = [this](const FormValues& values) { values_ = values; };
    form_ = new AppForm(std::move(model), std::move(options));
    form_->setObjectName(QStringLiteral("episodeCreateForm"));
    addChild(form_);
    auto* create = new AppSolidButton(translate("Create_episode"), [this]() -> QCoro::Task<void> {
        // The button does not close the dialog itself. That happens on the created signal below,
        // so an attempt that does not signal it leaves the form open with its values.
        co_await state_->create(values_);
    });
    create->setObjectName(QStringLiteral("episodeCreateSave"));
    setActions({create});
    connect(state_, &EpisodeCreateState::created, this, [this](const Episode& episode) {
        *result_ = episode;
        leave(QVariant(true));
    });
}

// The result is empty when the dialog was closed without a created episode. afterClose may be an
// empty function; otherwise it runs in both cases, before the result is returned to the caller.
QCoro::Task<std::optional<Episode>> EpisodeCreateDialog::open(QWidget* parent, EpisodeCreateInputs inputs,
                                                              std::function<void()> afterClose) {
    auto* dialog = new EpisodeCreateDialog(parent, std::move(inputs));
    const std::shared_ptr<std::optional<Episode>> result = dialog->result_;
    co_await showModal(dialog);
    if (afterClose) afterClose();
    co_return *result;
}

// --- DialogOrderHistory

TableColumns DialogOrderHistory::columns() {
    using A = Appointment;
    // The getter returns empty text for each appointment, so searching on this column is switched
    // off.
    AppTableColumnMeta department = recordColumn<A>("", "Department", [](const A&) { return std::string(); });
    department.disableSearch = true;
    AppTableColumnMeta payment =
        recordColumn<A>("paymentStatus", "Payment_status", &A::paymentStatus, EnumTableColumnType::status, 100);
    payment.colors = paymentStatusColor();
    return {
        {2, AppointmentColumns::slotDate(200)},
        {6, recordColumn<A>("serviceFull", "Service", &A::serviceFull, EnumTableColumnType::string, 200)},
        {12, recordColumn<A>("appointmentSlot/practitioner/fullName", "Practitioner", [](const A& a) {
             // Both the slot and its practitioner may be absent, and either gap gives an empty
             // cell.
             const auto& slot = a.appointmentSlot;
             return slot && slot->practitioner ? slot->practitioner->fullName() : std::string();
         })},
        {11, std::move(department)},
        {9, AppointmentColumns::status()},
        {1, std::move(payment)},
        {8, AppointmentColumns::notes()},
    };
}

// Static because its result is an argument to the base constructor, when the members do not exist
// yet. The submit action stores self but touches state_ only when pressed, after construction is
// complete.
AppAlertDialog::Options DialogOrderHistory::frame(DialogOrderHistory* self) {
    AppAlertDialog::Options o;
    o.title = QString::fromUtf8(kTitle);
    o.submitText = translate("Continue");
    // Nothing is closed here. Whether the dialog goes away is up to the onContinue callback; the
    // one passed in registerRecordDialogs calls leave.
    o.submitAction = [self](ModalSurface&) -> QCoro::Task<void> {
        self->state_->onContinue();
        co_return;
    };
    o.cancelAction = [] {};
    return o;
}

DialogOrderHistory::DialogOrderHistory(QWidget* parent, std::string patientId,
                                       std::function<void(const Appointment&)> onContinue)
    : AppAlertDialog(parent, frame(this)),
      state_(new OrderHistoryState(std::move(patientId), std::move(onContinue), this)) {
    setObjectName(QStringLiteral("dialogOrderHistory"));
    QWidget* box = contentBox();
    // Relies on the base giving its content box a vertical layout; the cast is not checked.
    auto* column = static_cast<QVBoxLayout*>(box->layout());
    column->setSpacing(0);
    // The patient may not be loaded at this point, in which case render fills the card later.
    card_ = new SimpleProfileCard(state_->patient(), {}, box);
    card_->setObjectName(QStringLiteral("orderHistoryCard"));
    column->addWidget(card_);
    column->addSpacing(theme::current().space.sm);
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = EnumTableType::full;
    meta->tableKey = kTableKey;
    meta->columns = columns();
    meta->rowHeight = kRowHeight;
    meta->showSearch = false;
    const QPointer<OrderHistoryState> state(state_);
    meta->onTap = onRow<Appointment>([state](const Appointment& appointment) {
        if (state) state->onSelectOrder(appointment);
    });
    // Uses the same height formula as hostResized, so the table has its proper size from the start
    // and keeps to the same rule when the window changes.
    table_ = makeAppointmentPagesTable(*state_, std::move(meta),
                                       appointmentTableHeight(coveredSize(hostWindow()).height(), kTableMargin, kRowHeight),
                                       box);
    table_->setObjectName(QStringLiteral("orderHistoryTable"));
    column->addWidget(table_, 1);
    // The base's cancel button is found by its object name and then renamed, so a later search in
    // this panel must use the new name.
    if (auto* cancel = panel()->findChild<QWidget*>(QStringLiteral("popupCancel")))
        cancel->setObjectName(QStringLiteral("orderHistoryCancel"));
    submitButton()->setObjectName(QStringLiteral("orderHistoryContinue"));
    // Called directly because virtual calls made while the base was being constructed could not
    // reach this override. It needs table_ to be set, which is why it comes after the table is
    // made.
    hostResized(coveredSize(hostWindow()));
    connect(state_, &OrderHistoryState::changed, this, &DialogOrderHistory::render);
    render();
}

// The content follows the covered window less fixed margins. A window of 1400 by 900 gives a
// content of 1000 by 720, and the table's height is worked out from the same 900.
void DialogOrderHistory::hostResized(const QSize& size) {
    AppAlertDialog::hostResized(size);
    setContentSize({size.width() - kWidthMargin, size.height() - kHeightMargin});
    if (table_) table_->setFixedHeight(appointmentTableHeight(size.height(), kTableMargin, kRowHeight));
}

void DialogOrderHistory::render() {
    // The patient is loaded once; a failed load leaves the card empty.
    if (state_->patient() && !card_->holder().patient()) card_->setPatient(state_->patient());
    // Hiding the button while nothing is selected keeps Continue from being pressed without an
    // appointment.
    submitButton()->setVisible(state_->selected().has_value());
}

// --- registration

void registerRecordDialogs(DialogRegistry& dialogs) {
    dialogs.add(emr_dialogs::kOrderHistory, [](QWidget* parent, const Json& arguments) -> QCoro::Task<std::optional<Json>> {
        auto chosen = std::make_shared<std::optional<Json>>();
        // The callback needs the dialog, which does not exist until its constructor returns. This
        // shared holder is passed in empty and filled right after, and it turns null by itself if
        // the dialog is destroyed.
        auto view = std::make_shared<QPointer<DialogOrderHistory>>();
        // Continue answers the chosen appointment and closes.
        auto* dialog = new DialogOrderHistory(parent, HIS_LOCAL::textArgument(arguments, "patientId"),
                                              [chosen, view](const Appointment& appointment) {
                                                  *chosen = appointment.toJson();
                                                  // The choice is stored in the line before, since
                                                  // leaving resumes the coroutine that returns it.
                                                  if (*view) (*view)->leave(true);
                                              });
        *view = dialog;
        co_await showModal(dialog);
        co_return *chosen;
    });
    dialogs.add(emr_dialogs::kHealthSummary,
                [](QWidget* parent, PatientIdArgs arguments) -> QCoro::Task<std::optional<Json>> {
                    // This dialog only shows data, so its opener gets no answer in any case.
                    co_await showModal(new EmrHealthSummaryDialog(parent, std::move(arguments.patientId)));
                    co_return std::nullopt;
                });
    dialogs.add(emr_dialogs::kZaalt, [](QWidget* parent, const Json& arguments) -> QCoro::Task<std::optional<Json>> {
        std::optional<std::string> descriptions = HIS_LOCAL::textArgument(arguments, "descriptions");
        // Missing and empty descriptions both arrive here as empty text, and both are handed on as
        // nullopt.
        if (descriptions->empty()) descriptions.reset();
        const auto answer = co_await EmrZaaltDialog::ask(parent, std::move(descriptions));
        if (!answer) co_return std::nullopt;
        co_return HIS_LOCAL::zaaltJson(*answer);
    });
}

} // namespace his

#include "moc_record_dialogs.cpp"
