/*
 * Builds the modal dialog in which a nurse writes a care plan, or reads one in view mode, and
 * registers it under a dialog key that takes and returns JSON. Field callbacks write into the
 * draft owned by holder_, and Save validates the form before asking the holder to store it. Data
 * comes back through the holder's changed signal, which runs render() to refill the fields and the
 * task table. The service search and the activity rows are instead rebuilt from scratch by their
 * hosts, whose revision numbers have to change for that to happen.
 */
#include "ui/nursing/nursing_care_plan_dialog.h"

#include <string>
#include <utility>
#include <vector>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "core/app/dialogs/nursing_dialogs.h"
#include "core/app/table/table_meta.h"
#include "core/app/ui_ports.h"
#include "core/app/table/table_row.h"
#include "core/base/clock.h"
#include "core/base/json_parse.h"
#include "core/base/log.h"
#include "core/base/notifier.h"
#include "core/base/record.h"
#include "core/directory/location.h"
#include "core/directory/service.h"
#include "core/lookup/autocomplete_sources.h"
#include "core/store/color_tables.h"
#include "core/store/option_lists.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_date_picker.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/app_widgets.h"
#include "ui/common/form_scope.h"
#include "ui/common/modal_surface.h"
#include "ui/common/rebuild_host.h"
#include "ui/common/screen_ports.h"
#include "ui/common/suggestion_tiles.h"
#include "ui/common/table/app_table.h"
#include "ui/common/text_controller.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr int kGap = 12;

// A suggestion's record; nothing when its JSON does not read as one.
template <class R> std::optional<R> recordOf(const QString& value, const char* what) {
    // Text that does not parse, or that parses to anything but an object, gives nothing and no log
    // line. Only an object that R::fromJson rejects is logged, with the name passed in what.
    const Json json = parseJsonOrDiscarded(value.toStdString());
    if (!json.is_object()) return std::nullopt;
    try {
        return R::fromJson(json);
    } catch (const RecordReadError& e) {
        diag::printError(std::string("NursingCarePlanDialog: the ") + what + " does not read: " + e.what());
        return std::nullopt;
    }
}

// Shared by the plan's own location field and the location field of every activity row, so a
// change of scope here reaches both.
AutoCompleteFunctions::Suggestions searchRoom(QString text) {
    AutoCompleteFunctions::LocationScope scope;
    scope.type = "ROOM";
    return AutoCompleteFunctions::searchLocation(std::move(text), std::move(scope));
}

// The translated label is what the user sees, while the key is the dropdown's value. That key is
// what goes into the draft's episodeType, so the preselected value has to be a key as well.
std::vector<DropdownItem> episodeTypeOptions() {
    std::vector<DropdownItem> items;
    for (const auto& [key, label] : episodeTypes().rows()) {
        DropdownItem item;
        item.label = label;
        item.value = QString::fromStdString(key);
        items.push_back(std::move(item));
    }
    return items;
}

// Giving the host to the layout's constructor installs the layout on it, so the host owns the row
// and callers only add fields.
QHBoxLayout* bareRow(QWidget* host) {
    auto* row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kGap);
    return row;
}

// Shows a refusal of the draft as the error toast; nothing for none.
bool refused(const char* refusal) {
    // The draft's setters answer with a translation key when they refuse a value and with null
    // when they accept it.
    if (!refusal) return false;
    Notifier::error(translate(refusal));
    return true;
}

// An emptied field is stored as no value rather than as an empty string, so the draft does not
// tell a cleared field from one never filled.
std::optional<std::string> textOf(const QString& text) {
    return text.isEmpty() ? std::nullopt : std::optional<std::string>(text.toStdString());
}

} // namespace HIS_LOCAL
} // namespace

// The arguments are moved into holder_, so everything after that reads them through the holder. In
// view mode the activity section and the Save button are not created, which is why serviceField()
// and activities() test their hosts for null.
NursingCarePlanDialog::NursingCarePlanDialog(QWidget* parent, NursingCarePlanArgs args)
    : DivavEduvAlertDialog(parent, translate("Care_plan")), holder_(std::move(args)) {
    setObjectName(QStringLiteral("nursingCarePlanDialog"));
    // Must exist before buildForm(), which hands it to the title and description fields so that
    // save() can validate them together.
    scope_ = new FormScope(this);
    bodyLayout()->setSpacing(HIS_LOCAL::kGap);
    addChild(buildForm());
    if (!holder_.viewMode()) {
        auto* heading = new QLabel(translate("Activities"), body());
        heading->setObjectName(QStringLiteral("carePlanActivitiesHeading"));
        heading->setFont(theme::fontFor(theme::current(), theme::current().titleMedium));
        addChild(heading);
        addChild(new AppDivider(1, body()));
        serviceHost_ = new RebuildHost([this](QWidget* p) { return buildServiceSearch(p); }, 0, body());
        addChild(serviceHost_);
        addChild(new AppDivider(1, body()));
        activitiesHost_ = new RebuildHost([this](QWidget* p) { return buildActivities(p); }, 0, body());
        addChild(activitiesHost_);
    }
    // Tasks are listed only for a plan that already has an id. For a new plan there is no table,
    // and render() skips that step.
    if (holder_.args().carePlanId) addChild(tasks_ = buildTaskTable());

    auto* cancel = new AppOutlinedButton(translate("Cancel"), [this] { leave(); });
    cancel->setObjectName(QStringLiteral("nursingCarePlanCancel"));
    QList<QWidget*> actions{cancel};
    if (!holder_.viewMode()) {
        save_ = new AppSolidButton(translate("Save"), [this]() -> QCoro::Task<void> { co_await save(); });
        save_->setObjectName(QStringLiteral("nursingCarePlanSave"));
        actions.push_back(save_);
    }
    setActions(actions);
    // A change signalled before this connection would not reach the dialog, so render() is also
    // called once by hand to pick up what the holder already has.
    connect(&holder_, &NursingCarePlanHolder::changed, this, &NursingCarePlanDialog::render);
    render();
}

// Looks the field up on each call, because the host replaces it after an added service and a
// stored pointer would then dangle.
AppAutoCompleteAsync* NursingCarePlanDialog::serviceField() const {
    return serviceHost_ ? serviceHost_->findChild<AppAutoCompleteAsync*>() : nullptr;
}

QWidget* NursingCarePlanDialog::activities() const { return activitiesHost_ ? activitiesHost_->child() : nullptr; }

// The title and description start empty and get their text from render() once the holder has a
// plan. The type and both dates start from the draft.
QWidget* NursingCarePlanDialog::buildForm() {
    auto* form = new QWidget(body());
    form->setObjectName(QStringLiteral("nursingCarePlanForm"));
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(HIS_LOCAL::kGap);
    // The callbacks below keep this address, so the holder has to go on using the same draft
    // object and may change it only in place.
    CarePlanDraft* draft = &holder_.draft();
    const bool view = holder_.viewMode();

    AppFormField::Options title;
    title.label = translate("Title");
    title.required = true;
    title.readOnly = view;
    titleText_ = new TextController(QString(), form);
    title.controller = titleText_;
    title.onChanged = [draft](const QString& text) { draft->title = HIS_LOCAL::textOf(text); };
    title_ = new AppFormField(std::move(title), scope_, form);
    title_->setObjectName(QStringLiteral("nursingCarePlanTitle"));
    column->addWidget(title_);

    auto* row = new QWidget(form);
    auto* fields = HIS_LOCAL::bareRow(row);
    AppDropdown::Options type;
    type.label = translate("Type");
    type.selectedValue = QString::fromStdString(draft->episodeType);
    type.enabled = !view;
    type.canClear = false;
    type_ = new AppDropdown(
        HIS_LOCAL::episodeTypeOptions(),
        [draft](const std::optional<QString>& value) {
            // An empty selection is ignored and the previous type stays, in line with canClear
            // being off.
            if (value) draft->episodeType = value->toStdString();
        },
        std::move(type), nullptr, row);
    type_->setObjectName(QStringLiteral("nursingCarePlanType"));
    fields->addWidget(type_, 1);

    AppAutoCompleteAsync::Options room;
    room.label = translate("Location");
    room.enabled = !view;
    room.search = &HIS_LOCAL::searchRoom;
    room.onSelected = [draft](const AutocompleteItem& item) {
        // The record and its id are set together. If the chosen suggestion does not read as a
        // Location, both end up empty, so the id of an earlier room cannot stay behind.
        draft->location = HIS_LOCAL::recordOf<Location>(item.value, "room");
        draft->locationId = draft->location ? draft->location->id : std::nullopt;
    };
    room.onClear = [draft] {
        draft->location.reset();
        draft->locationId.reset();
    };
    auto* location = new AppAutoCompleteAsync(std::move(room), nullptr, row);
    location->setObjectName(QStringLiteral("nursingCarePlanLocation"));
    fields->addWidget(location, 1);

    AppDatePicker::Options start;
    start.label = translate("Start_date");
    start.selectedDate = draft->startDate();
    start.enabled = !view;
    // Goes through a method instead of writing to the draft directly, because the draft can refuse
    // a date and the picker must then be set again.
    start.onChange = [this](std::optional<DateTime> date) { onStartDateChanged(date); };
    start_ = new AppDatePicker(std::move(start), nullptr, row);
    start_->setObjectName(QStringLiteral("nursingCarePlanStart"));
    fields->addWidget(start_, 1);

    AppDatePicker::Options end;
    end.label = translate("End_date");
    end.selectedDate = draft->endDate();
    end.enabled = !view;
    end.onChange = [this](std::optional<DateTime> date) { onEndDateChanged(date); };
    end_ = new AppDatePicker(std::move(end), nullptr, row);
    end_->setObjectName(QStringLiteral("nursingCarePlanEnd"));
    fields->addWidget(end_, 1);
    column->addWidget(row);

    AppFormField::Options description;
    description.label = translate("Description");
    description.readOnly = view;
    description.maxLines = std::nullopt;
    descriptionText_ = new TextController(QString(), form);
    description.controller = descriptionText_;
    description.onChanged = [draft](const QString& text) { draft->description = HIS_LOCAL::textOf(text); };
    description_ = new AppFormField(std::move(description), scope_, form);
    description_->setObjectName(QStringLiteral("nursingCarePlanDescription"));
    column->addWidget(description_);
    return form;
}

// Called by serviceHost_ for every rebuild. A suggestion's value is the service's JSON, which
// addService() parses.
QWidget* NursingCarePlanDialog::buildServiceSearch(QWidget* parent) {
    AppAutoCompleteAsync::Options service;
    service.label = translate("Service");
    service.search = [](QString text) { return AutoCompleteFunctions::searchService(std::move(text)); };
    service.itemBuilder = [](const QString& value, const QString& typed) -> QWidget* {
        return new AsyncServiceListTile(value, typed);
    };
    service.onSelected = [this](const AutocompleteItem& item) { addService(item.value); };
    auto* field = new AppAutoCompleteAsync(std::move(service), nullptr, parent);
    field->setObjectName(QStringLiteral("nursingCarePlanService"));
    return field;
}

// Called by activitiesHost_ for every rebuild and reads only the draft, so an edit that was not
// stored there is lost when the rows are replaced.
QWidget* NursingCarePlanDialog::buildActivities(QWidget* parent) {
    auto* list = new QWidget(parent);
    list->setObjectName(QStringLiteral("nursingCarePlanActivities"));
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(HIS_LOCAL::kGap);
    bool first = true;
    for (const auto& [serviceId, activity] : holder_.draft().activities()) {
        column->addWidget(buildActivityRow(serviceId, activity, first, list));
        first = false;
    }
    return list;
}

// Callbacks address the activity by a copy of its service id. The serviceId and activity
// references belong to the caller's loop, and the fields outlive this call.
QWidget* NursingCarePlanDialog::buildActivityRow(const std::string& serviceId, const CreateCarePlanActivity& activity,
                                                 bool first, QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("nursingCarePlanActivity"));
    auto* fields = HIS_LOCAL::bareRow(row);
    CarePlanDraft* draft = &holder_.draft();
    // Labels act as column headings: with three activities, the first row carries Service,
    // Start_date and the rest, and the two below it have empty labels.
    const auto label = [first](const char* key) { return first ? translate(key) : QString(); };

    AppFormField::Options service;
    service.label = label("Service");
    service.readOnly = true;
    service.initialValue = QString::fromStdString(activity.service ? activity.service->name.value_or("") : "");
    auto* name = new AppFormField(std::move(service), nullptr, row);
    name->setObjectName(QStringLiteral("nursingCarePlanActivityService"));
    fields->addWidget(name, 2);

    AppDatePicker::Options start;
    start.label = label("Start_date");
    start.selectedDate = activity.startDate;
    start.onChange = [this, serviceId](std::optional<DateTime> date) {
        // The rows are rebuilt whether the date was accepted or refused, so the new picker
        // displays the date the draft really holds and not the one just picked.
        if (const char* refusal = holder_.draft().setActivityStart(serviceId, date))
            (void)Ports::popup().error(translate(refusal));
        ++activitiesRevision_;
        activitiesHost_->setRevision(activitiesRevision_);
    };
    auto* startField = new AppDatePicker(std::move(start), nullptr, row);
    startField->setObjectName(QStringLiteral("nursingCarePlanActivityStart"));
    fields->addWidget(startField, 1);

    AppAutoCompleteAsync::Options room;
    room.label = label("Location");
    room.search = &HIS_LOCAL::searchRoom;
    room.onSelected = [draft, serviceId](const AutocompleteItem& item) {
        draft->setActivityLocation(serviceId, HIS_LOCAL::recordOf<Location>(item.value, "room"));
    };
    // A rebuild creates a new field, so the stored room's name is put back through the controller.
    // The row is its parent, so it is deleted with the row.
    room.controller = new TextController(
        QString::fromStdString(activity.location ? activity.location->name.value_or("") : std::string()), row);
    auto* location = new AppAutoCompleteAsync(std::move(room), nullptr, row);
    location->setObjectName(QStringLiteral("nursingCarePlanActivityLocation"));
    fields->addWidget(location, 1);

    AppDropdown::Options frequency;
    frequency.label = label("Frequency");
    // The fallback only preselects an entry for an activity without a frequency; this line writes
    // nothing to the draft.
    frequency.selectedValue = QString::fromStdString(activity.frequency.value_or("QD"));
    frequency.canClear = false;
    auto* frequencyField = new AppDropdown(
        frequencies(),
        [draft, serviceId](const std::optional<QString>& value) {
            draft->setActivityFrequency(serviceId, value ? std::optional(value->toStdString()) : std::nullopt);
        },
        std::move(frequency), nullptr, row);
    frequencyField->setObjectName(QStringLiteral("nursingCarePlanActivityFrequency"));
    fields->addWidget(frequencyField, 1);

    AppFormField::Options repeat;
    repeat.label = label("Repeat_count");
    repeat.initialValue = QString::number(activity.repeatCount.value_or(1));
    repeat.inputFormatters = {digitsOnlyFormatter()};
    // The draft receives the text itself, which is empty when the user clears the field, so it has
    // to handle that case. The revision is left alone here, since a rebuild would replace the
    // field while the user is typing.
    repeat.onChanged = [draft, serviceId](const QString& text) { draft->setActivityRepeat(serviceId, text); };
    auto* repeatField = new AppFormField(std::move(repeat), nullptr, row);
    repeatField->setObjectName(QStringLiteral("nursingCarePlanActivityRepeat"));
    fields->addWidget(repeatField, 1);
    return row;
}

// The table is created without rows; render() fills it from the holder's tasks.
AppTable* NursingCarePlanDialog::buildTaskTable() {
    using T = CarePlanTask;
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = EnumTableType::full;
    meta->showSearch = true;
    meta->showPagination = true;
    meta->showSummary = false;
    const NursingCarePlanHolder* holder = &holder_;
    AppTableColumnMeta status = recordColumn<T>("status", "Status", &T::status, EnumTableColumnType::status, 150);
    status.colors = nursingActivityStatusColor();
    AppTableColumnMeta patient = recordColumn<T>("patientId", "Patient", &T::patientId);
    // The patient's name comes from the plan, not from the task, so it is the same in every row.
    // It is read through the holder when the cell text is asked for, and stays empty while there
    // is no plan or the plan has no patient.
    patient.cellText = [holder](const TableRow&) {
        const auto& plan = holder->plan();
        return plan && plan->patient ? QString::fromStdString(plan->patient->fullName()) : QString();
    };
    meta->columns = {
        {0, readOnlyColumn("", "№", EnumTableColumnType::rowIndex, 50)},
        {1, recordColumn<T>("scheduledDate", "Date", &T::scheduledDate, EnumTableColumnType::datetime, 140)},
        {2, recordColumn<T>("practitioner/fullName", "Practitioner",
                            [](const T& t) { return t.practitioner ? std::optional(t.practitioner->fullName()) : std::nullopt; })},
        {12, std::move(patient)},
        {11, recordColumn<T>("service/name", "Service", [](const T& t) { return nested(t.service, &Service::name); })},
        {6, recordColumn<T>("note", "Description", &T::note)},
        {8, std::move(status)},
    };
    auto* table = new AppTable(std::move(meta), AppTable::Options{.title = translate("Task_list")}, body());
    table->setObjectName(QStringLiteral("nursingCarePlanTasks"));
    return table;
}

// A service that does not read is dropped without a popup. One the draft refuses raises an error
// popup and returns before either revision changes, so the search field and the rows stay as they
// were.
void NursingCarePlanDialog::addService(const QString& json) {
    const std::optional<Service> service = HIS_LOCAL::recordOf<Service>(json, "service");
    if (!service) return;
    if (const char* refusal = holder_.draft().addService(*service)) {
        (void)Ports::popup().error(translate(refusal));
        return;
    }
    // The search field starts empty again.
    serviceHost_->setRevision(holder_.draft().addedCount());
    // The counter is raised first and then passed on, so after 4 the host gets 5. Date edits in
    // the rows use the same counter, which keeps the two causes of a rebuild from handing the host
    // a number it has already seen.
    activitiesHost_->setRevision(++activitiesRevision_);
}

// The result of refused() is not needed: in both cases the picker is set to the date the draft
// holds afterwards, so the two agree.
void NursingCarePlanDialog::onStartDateChanged(const std::optional<DateTime>& date) {
    HIS_LOCAL::refused(holder_.draft().setStartDate(date, Clock::now()));
    start_->setSelectedDate(holder_.draft().startDate());
}

// Handles the end date in the same way, with the current time passed in for the draft's own check.
void NursingCarePlanDialog::onEndDateChanged(const std::optional<DateTime>& date) {
    HIS_LOCAL::refused(holder_.draft().setEndDate(date, Clock::now()));
    end_->setSelectedDate(holder_.draft().endDate());
}

QCoro::Task<void> NursingCarePlanDialog::save() {
    // A non-empty result means that at least one field failed validation, and nothing is sent.
    if (!scope_->validate().isEmpty()) co_return;
    // The user can close the dialog while the save is awaited, so it is checked for still existing
    // before leave() is called. A failed save leaves it open with the draft as entered.
    const QPointer<NursingCarePlanDialog> self(this);
    const bool saved = co_await holder_.save();
    if (saved && self) leave(QVariant(true));
}

// Runs on every changed signal but does its work once per revision: with revision 3 already
// displayed, another signal at 3 returns at once and does not overwrite text typed since.
void NursingCarePlanDialog::render() {
    if (holder_.revision() == shownRevision_) return;
    // Stored before the fields are touched, so a changed signal raised while they are being set
    // returns at the check above, provided the revision is still the same.
    shownRevision_ = holder_.revision();
    const CarePlanDraft& draft = holder_.draft();
    if (const auto& plan = holder_.plan()) {
        titleText_->setText(QString::fromStdString(plan->title.value_or("")));
        descriptionText_->setText(QString::fromStdString(plan->description.value_or("")));
        // Outside view mode the pickers are left to the draft and the date handlers. In view mode
        // a date missing from the plan leaves its picker unchanged.
        if (holder_.viewMode()) {
            if (plan->startDate) start_->setSelectedDate(plan->startDate);
            if (plan->endDate) end_->setSelectedDate(plan->endDate);
        }
    }
    type_->setSelectedValue(QString::fromStdString(draft.episodeType));
    if (tasks_) {
        TableRows rows;
        for (const CarePlanTask& task : holder_.tasks()) rows.push_back(TableRow::of(task));
        tasks_->setRows(std::move(rows));
    }
}

QCoro::Task<std::optional<bool>> NursingCarePlanDialog::open(QWidget* parent, NursingCarePlanArgs args) {
    co_return co_await showModalBool(new NursingCarePlanDialog(parent, std::move(args)));
}

// Lets callers open the dialog by key without knowing its class. The JSON arguments are taken by
// value, so they stay valid in the coroutine while the dialog is open.
void registerNursingCarePlanDialog(DialogRegistry& dialogs) {
    dialogs.add(nursing_dialogs::kCarePlan, [](QWidget* parent, Json args) -> QCoro::Task<std::optional<Json>> {
        const std::optional<bool> saved = co_await NursingCarePlanDialog::open(parent, NursingCarePlanArgs::read(args));
        // No answer is passed on as no value rather than as false, so the caller can tell the two
        // apart. A successful save arrives as true.
        if (!saved) co_return std::nullopt;
        co_return Json(*saved);
    });
}

} // namespace his
