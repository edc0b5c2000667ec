#include "ui/emr/record_dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QVBoxLayout>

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
#include "ui/emr/emr_health_summary_dialog.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// One line of an appointment: date, service, speciality, practitioner and status.
QString appointmentLine(const Appointment& appointment) {
    const auto& slot = appointment.appointmentSlot;
    const auto& ward = appointment.location ? appointment.location->parentLocation : std::nullopt;
    const std::string texts[] = {
        slot && slot->startDateTime ? DateTimeFormatting::formatPattern(*slot->startDateTime, "yyyy-MM-dd HH:mm") : "",
        appointment.service ? appointment.service->name.value_or("") : "",
        appointment.speciality ? appointment.speciality->name.value_or("") : "",
        appointment.practitioner ? appointment.practitioner->fullName() : "",
        ward ? (*ward)->name.value_or("") : "",
        appointment.status.value_or(""),
    };
    QStringList parts;
    for (const std::string& text : texts)
        if (!text.empty()) parts << QString::fromStdString(text);
    return parts.join(QStringLiteral(" · "));
}

QVBoxLayout* slotLayout(QWidget* slot) {
    auto* layout = new QVBoxLayout(slot);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

std::optional<HsSubType> typeOf(const AutocompleteItem& item) {
    try {
        return HsSubType::fromJson(parseJsonOrThrow(item.value.toStdString()));
    } catch (const std::exception& e) {
        diag::print(std::string("Health-service type not read: ") + e.what());
        return std::nullopt;
    }
}

std::string textArgument(const Json& arguments, const char* key) {
    if (!arguments.is_object()) return {};
    const auto it = arguments.find(key);
    return it != arguments.end() && it->is_string() ? it->get<std::string>() : std::string();
}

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
    const QPointer<ZaaltState> state = state_;
    type.onSelected = [state](const AutocompleteItem& item) {
        if (state) (void)state->choose(HIS_LOCAL::typeOf(item));
    };
    auto* typeField = new AppAutoCompleteAsync(std::move(type), nullptr, choices);
    typeField->setObjectName(QStringLiteral("zaaltType"));
    row->addWidget(typeField, 1);

    subTypeSlot_ = new QWidget(choices);
    subTypeSlot_->setObjectName(QStringLiteral("zaaltSubTypeSlot"));
    HIS_LOCAL::slotLayout(subTypeSlot_);
    row->addWidget(subTypeSlot_, 1);
    addChild(choices);

    AppFormField::Options description;
    description.label = translate("Тайлбар");
    description.initialValue = QString::fromStdString(state_->description());
    description.maxLines = 3;
    description.onChanged = [state](const QString& text) {
        if (state) state->setDescription(text.toStdString());
    };
    auto* descriptionField = new AppFormField(std::move(description));
    descriptionField->setObjectName(QStringLiteral("zaaltDescription"));
    addChild(descriptionField);

    auto* cancel = new AppOutlinedButton(translate("Cancel"), [this] { leave(); });
    cancel->setObjectName(QStringLiteral("zaaltCancel"));
    auto* saveButton = new AppSolidButton(translate("Save"), [this]() -> QCoro::Task<void> {
        save();
        co_return;
    });
    saveButton->setObjectName(QStringLiteral("zaaltSave"));
    setActions({cancel, saveButton});

    connect(state_, &ZaaltState::changed, this, &EmrZaaltDialog::renderSubTypes);
    renderSubTypes();
}

QCoro::Task<std::optional<ZaaltAnswer>> EmrZaaltDialog::ask(QWidget* parent, std::optional<std::string> descriptions) {
    auto* dialog = new EmrZaaltDialog(parent, std::move(descriptions));
    const auto answer = dialog->answer_;
    co_await showModal(dialog);
    co_return *answer;
}

void EmrZaaltDialog::save() {
    const std::optional<ZaaltAnswer> answer = state_->save();
    if (!answer) return;
    *answer_ = answer;
    leave(true);
}

void EmrZaaltDialog::renderSubTypes() {
    // No sub-types are offered before a type is chosen.
    subTypeSlot_->setVisible(state_->type().has_value());
    // The dropdown is made again only when its options or its choice changed.
    bool same = shownSubTypes_.size() == state_->subTypes().size() && shownSubType_ == state_->subType() &&
                !subTypeSlot_->layout()->isEmpty();
    for (std::size_t i = 0; same && i < shownSubTypes_.size(); ++i)
        same = shownSubTypes_[i].value == state_->subTypes()[i].value;
    if (same) return;
    shownSubTypes_ = state_->subTypes();
    shownSubType_ = state_->subType();
    while (QLayoutItem* item = subTypeSlot_->layout()->takeAt(0)) {
        if (QWidget* old = item->widget()) old->deleteLater();
        delete item;
    }
    AppDropdown::Options options;
    options.label = translate("Заалт үйлчилгээ");
    options.required = true;
    if (shownSubType_) options.selectedValue = QString::fromStdString(*shownSubType_);
    const QPointer<ZaaltState> state = state_;
    auto* dropdown = new AppDropdown(
        shownSubTypes_,
        [state](const std::optional<QString>& value) {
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
    values_.set("plannedStartDate", Clock::now());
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
    options.onChanged = [this](const FormValues& values) { values_ = values; };
    form_ = new AppForm(std::move(model), std::move(options));
    form_->setObjectName(QStringLiteral("episodeCreateForm"));
    addChild(form_);
    auto* create = new AppSolidButton(translate("Create_episode"), [this]() -> QCoro::Task<void> {
        co_await state_->create(values_);
    });
    create->setObjectName(QStringLiteral("episodeCreateSave"));
    setActions({create});
    connect(state_, &EpisodeCreateState::created, this, [this](const Episode& episode) {
        *result_ = episode;
        leave(QVariant(true));
    });
}

QCoro::Task<std::optional<Episode>> EpisodeCreateDialog::open(QWidget* parent, EpisodeCreateInputs inputs,
                                                              std::function<void()> afterClose) {
    auto* dialog = new EpisodeCreateDialog(parent, std::move(inputs));
    const std::shared_ptr<std::optional<Episode>> result = dialog->result_;
    co_await showModal(dialog);
    if (afterClose) afterClose();
    co_return *result;
}

// --- DialogOrderHistory

DialogOrderHistory::DialogOrderHistory(QWidget* parent, std::string patientId,
                                       std::function<void(const Appointment&)> onContinue)
    : DivavEduvAlertDialog(parent, translate("Order history")),
      state_(new OrderHistoryState(std::move(patientId), std::move(onContinue), this)) {
    setObjectName(QStringLiteral("dialogOrderHistory"));
    setBodyWidthFactor(0.8);
    patient_ = new QLabel;
    patient_->setObjectName(QStringLiteral("orderHistoryPatient"));
    addChild(patient_);
    list_ = new QListWidget;
    list_->setObjectName(QStringLiteral("orderHistoryList"));
    addChild(list_);
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const int row = list_->row(item);
        if (row >= 0 && std::size_t(row) < state_->appointments().size())
            state_->onSelectOrder(state_->appointments()[std::size_t(row)]);
    });
    auto* cancel = new AppOutlinedButton(translate("Cancel"), [this] { leave(); });
    cancel->setObjectName(QStringLiteral("orderHistoryCancel"));
    continue_ = new AppSolidButton(translate("Continue"), [this]() -> QCoro::Task<void> {
        state_->onContinue();
        co_return;
    });
    continue_->setObjectName(QStringLiteral("orderHistoryContinue"));
    setActions({cancel, continue_});
    connect(state_, &OrderHistoryState::changed, this, &DialogOrderHistory::render);
    render();
}

void DialogOrderHistory::render() {
    setLoading(state_->isLoading());
    const auto& patient = state_->patient();
    patient_->setText(patient ? QString::fromStdString(patient->fullName()) : QString());
    list_->clear();
    for (const Appointment& appointment : state_->appointments()) {
        auto* item = new QListWidgetItem(HIS_LOCAL::appointmentLine(appointment), list_);
        item->setSelected(state_->selected() && state_->selected()->id == appointment.id);
    }
    continue_->setVisible(state_->selected().has_value());
}

// --- registration

void registerRecordDialogs(DialogRegistry& dialogs) {
    dialogs.add("DialogOrderHistory", [](QWidget* parent, const Json& arguments) -> QCoro::Task<std::optional<Json>> {
        auto chosen = std::make_shared<std::optional<Json>>();
        auto view = std::make_shared<QPointer<DialogOrderHistory>>();
        // Continue answers the chosen appointment and closes.
        auto* dialog = new DialogOrderHistory(parent, HIS_LOCAL::textArgument(arguments, "patientId"),
                                              [chosen, view](const Appointment& appointment) {
                                                  *chosen = appointment.toJson();
                                                  if (*view) (*view)->leave(true);
                                              });
        *view = dialog;
        co_await showModal(dialog);
        co_return *chosen;
    });
    dialogs.add("EmrHealthSummaryDialog",
                [](QWidget* parent, const Json& arguments) -> QCoro::Task<std::optional<Json>> {
                    co_await showModal(new EmrHealthSummaryDialog(parent, HIS_LOCAL::textArgument(arguments, "patientId")));
                    co_return std::nullopt;
                });
    dialogs.add(emd_service::kZaaltDialog, [](QWidget* parent, const Json& arguments) -> QCoro::Task<std::optional<Json>> {
        std::optional<std::string> descriptions = HIS_LOCAL::textArgument(arguments, "descriptions");
        if (descriptions->empty()) descriptions.reset();
        const auto answer = co_await EmrZaaltDialog::ask(parent, std::move(descriptions));
        if (!answer) co_return std::nullopt;
        co_return HIS_LOCAL::zaaltJson(*answer);
    });
}

} // namespace his

#include "moc_record_dialogs.cpp"
