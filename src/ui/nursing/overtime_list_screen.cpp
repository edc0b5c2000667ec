/*
 * Lists one day's overtime entries and offers a dialog that adds a new one. The form sends each
 * edit to its state object, which decides when the employee field opens, whether the input may be
 * saved and what body is sent. Saving runs from the popup's save button through the form to the
 * repository, and the dialog's bool result tells the screen whether to search again. The list
 * follows its provider: toolbar and pager call it, and its changed signal leads to render(). Since
 * saving and dialogs are coroutines, widgets needed after a wait are held by guarded pointers.
 */
#include "ui/nursing/overtime_list_screen.h"

#include <map>
#include <string>
#include <utility>

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include "core/app/table/table_row.h"
#include "core/base/clock.h"
#include "core/directory/organization.h"
#include "core/directory/practitioner.h"
#include "core/lookup/autocomplete_sources.h"
#include "core/net/guarded_reply.h"
#include "core/net/reply_message.h"
#include "core/net/response_helper.h"
#include "core/nursing/nursing_repo.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_widgets.h"
#include "ui/common/dashboard/dashboard_cards.h"
#include "ui/common/json_form/app_form_generator.h"
#include "ui/common/modal_surface.h"
#include "ui/common/popup_factory.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/table_pagination.h"
#include "ui/emr/day_range_table_tab.h"
#include "ui/nursing/nurse_list_parts.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

using O = NursingOvertime;
namespace C = WorkListColumns;
using K = EnumTableColumnType;

// Wires the popup's buttons to the form. Save is skipped if the form no longer exists, and the
// clear button leaves the dialog without saving instead of emptying the fields.
CustomPopUp::Options overtimeOptions(AddOverTimeForm* form) {
    CustomPopUp::Options options;
    options.title = translate("Add_overtime");
    options.content = form;
    QPointer<AddOverTimeForm> shown(form);
    options.onSave = [shown](ModalSurface& dialog) -> QCoro::Task<void> {
        if (shown) co_await shown->save(dialog);
    };
    options.onClear = [](ModalSurface& dialog) { dialog.leave(); };
    return options;
}

// Builds the field descriptions of the form. Their order is part of the contract:
// AddOverTimeForm::changed() reaches the employee field by position, as entry 1, so a field put in
// before it would break the unlocking. The ids are the AddOverTimeState keys under which the
// values come back.
FormDescriptions overtimeFields(AutocompleteSearch employees) {
    // Read once when the form is built, so start and end both begin on the same day.
    const QString today = QString::fromStdString(Clock::now().toDateString());
    return {
        FormDescription::make({{"id", int(AddOverTimeState::department)},
                               {"type", QStringLiteral("autoCompleteSync")},
                               {"label", translate("Department")},
                               {"hint", translate("Department")},
                               {"fetchSuggestions", AutocompleteSearch([](QString text) {
                                    return AutoCompleteFunctions::searchOrganization(std::move(text));
                                })},
                               {"value", QString()}}),
        FormDescription::make({{"id", int(AddOverTimeState::employee)},
                               {"type", QStringLiteral("autoCompleteSync")},
                               {"label", translate("Employee_name")},
                               {"hint", translate("Employee_name")},
                               {"fetchSuggestions", std::move(employees)},
                               {"value", QString()},
                               {"isEnabled", false}}),
        FormDescription::make({{"id", int(AddOverTimeState::start)},
                               {"type", QStringLiteral("date")},
                               {"label", translate("Start_date")},
                               {"value", today}}),
        FormDescription::make({{"id", int(AddOverTimeState::end)},
                               {"type", QStringLiteral("date")},
                               {"label", translate("End_date")},
                               {"value", today}}),
        FormDescription::make({{"id", int(AddOverTimeState::description)},
                               {"type", QStringLiteral("text")},
                               {"label", translate("Description")},
                               {"hint", translate("Description")},
                               {"format", QStringLiteral("letters")}}),
    };
}

} // namespace HIS_LOCAL
} // namespace

AddOverTimeForm::AddOverTimeForm(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("addOverTimeForm"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The employees of the chosen department, read when the search runs.
    QPointer<AddOverTimeForm> self(this);
    // The department is read at each search, not when the lambda is made, so a later choice of
    // department takes effect without rebuilding the field. If the form has gone, the scope gets
    // an empty organization id.
    AutocompleteSearch employees = [self](QString text) {
        AutoCompleteFunctions::PractitionerScope scope;
        scope.organizationId = self ? self->state_.departmentId() : std::string();
        return AutoCompleteFunctions::searchPractitioner(std::move(text), scope);
    };
    fields_ = HIS_LOCAL::overtimeFields(std::move(employees));
    AppFormGenerator::Options o;
    o.columnCount = 2;
    o.onChanged = [this](const FormValueMap& values) { changed(values); };
    form_ = new AppFormGenerator(fields_, std::move(o), this);
    form_->setObjectName(QStringLiteral("addOverTimeFields"));
    column->addWidget(form_);
}

// Passes the values to the state and compares the employee field's condition before and after.
// Only a step from disabled to enabled sets the flag and rebuilds: false then true rebuilds once,
// while true then true on the next edit leaves the form alone. Nothing here disables the field
// again.
void AddOverTimeForm::changed(const std::map<int, QString>& values) {
    const bool wasEnabled = state_.employeeEnabled();
    state_.onChangePatientValues(values);
    if (!wasEnabled && state_.employeeEnabled()) {
        fields_[1]->set(QStringLiteral("isEnabled"), true);
        form_->rebuild();
    }
}

// Checks the input, sends it and hands the outcome to finishNursingFormSave(). Both guarded
// pointers are taken before the first wait, because the user may close the dialog while the
// request is under way; they then read as null instead of dangling.
QCoro::Task<void> AddOverTimeForm::save(ModalSurface& dialog) {
    QPointer<ModalSurface> shown(&dialog);
    QPointer<AddOverTimeForm> self(this);
    // Flushing comes before the check, so that edits the form still holds back can reach state_
    // before refusal() and body() read it.
    form_->flush();
    // A non-null refusal is a translation key. Its message is shown and the method returns without
    // sending anything or closing the dialog, so the entries can be corrected.
    if (const char* refusal = state_.refusal()) {
        const QString message = translate(refusal);
        co_await PopupFactory::showError(this, message);
        co_return;
    }
    // The body is a local of the coroutine, so it stays alive in the frame until the request has
    // been answered.
    const CreateBodyNursingOvertime body = state_.body();
    const ResponseHelper<NursingOvertime> sent = co_await guardedReply(NursingRepoImpl::createNursingOvertime(body));
    // The reply's own message is preferred, with the translated "Error" as the fallback.
    co_await finishNursingFormSave(shown, self.data(), sent.isSuccess, replyMessageOr(sent, translate("Error")));
}

// The form has to be created in the call to the base constructor, before any member can be set, so
// it starts under the popup's parent. It is then found again with findChild, which relies on the
// popup having placed its content beneath itself.
AddOverTime::AddOverTime(QWidget* parent) : CustomPopUp(parent, HIS_LOCAL::overtimeOptions(new AddOverTimeForm(parent))) {
    setObjectName(QStringLiteral("addOverTime"));
    form_ = findChild<AddOverTimeForm*>();
    panel()->setFixedWidth(AddOverTimeForm::kWidth);
}

// The toolbar is built first because it creates day_, and meta_ must exist before the table that
// takes it. render() needs all of them, so it comes last.
OvertimeListScreen::OvertimeListScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("overtimeListScreen"));
    QVBoxLayout* column = nurseListColumn(this);
    buildToolbar(nurseListToolbar(column, this, "overtimeToolbar"));
    meta_ = tableMeta();
    table_ = nurseListTable(column, this, meta_, "Overtime_list", "overtimeTableCard", "overtimeTable");
    connect(&provider_, &NurseOvertimeListProvider::changed, this, &OvertimeListScreen::render);
    render();
}

void OvertimeListScreen::buildToolbar(QHBoxLayout* line) {
    // The layout's parent widget is the toolbar row itself, so the buttons are created directly
    // under the widget that lays them out.
    QWidget* row = line->parentWidget();
    NurseOvertimeListProvider* list = &provider_;
    auto* today = new AppTextButton(translate("today"), [list] { list->todayDate(); }, row);
    today->setObjectName(QStringLiteral("overtimeToday"));
    line->addWidget(today);
    day_ = new DateChange([list] { list->subtractDate(); }, [list] { list->addDate(); }, row);
    day_->setObjectName(QStringLiteral("overtimeDay"));
    line->addWidget(day_);
    line->addStretch(1);
    auto* add = new AppSolidButton(translate("Add_overtime"), [this] { return addOverTime(); }, row);
    add->setObjectName(QStringLiteral("overtimeAdd"));
    line->addWidget(add);
}

// Only paging is wired to the provider; the search box is switched off, so no filter handler is
// set.
std::shared_ptr<AppTableMeta> OvertimeListScreen::tableMeta() {
    using namespace HIS_LOCAL;
    auto meta = C::tableMeta(EnumTableType::full, {});
    meta->tableKey = "nurse_overtime_table";
    meta->itemCount = NurseOvertimeListProvider::kPageSize;
    meta->showSearch = false;
    meta->showPagination = true;
    NurseOvertimeListProvider* list = &provider_;
    meta->onChangePage = [list](int page) { list->onChangePage(page); };
    // No record writes these two keys: they are made from the start and the end.
    meta->columns = C::numbered({
        {0, C::sized(C::rowNumber("№"), 50)},
        // As wide as its date and time need: 140 cuts the minutes off.
        {1, recordColumn<O>("overTimeDate", "Overtime_date", &O::startTime, K::datetime)},
        {2, recordColumn<O>("practitioner/fullName", "Employee_name",
                            [](const O& o) { return nested(o.practitioner, &Practitioner::fullName); })},
        {3, recordColumn<O>("overTimeHours", "Overtime_hours", [](const O& o) { return overtimeHoursText(o.startTime, o.endTime); })},
        {4, recordColumn<O>("organization/name", "Department",
                            [](const O& o) { return nested(o.organization, &Organization::name); })},
        {5, recordColumn<O>("description", "Description_", &O::description)},
    });
    return meta;
}

// Opens the dialog and waits for its result. Only a true result repeats the search; a dialog
// closed without an answer, or with false, leaves the list as it is. The guarded pointer is tested
// first, because provider_ belongs to the screen and goes with it.
QCoro::Task<void> OvertimeListScreen::addOverTime() {
    QPointer<OvertimeListScreen> self(this);
    const std::optional<bool> saved = co_await showModalBool(new AddOverTime(this));
    if (self && saved && *saved) co_await provider_.searchList();
}

// Brings the widgets in line with the provider. The page figures are stored in the shared meta
// before the pager is refreshed, and the rows are rebuilt as a whole, with no patching of single
// entries.
void OvertimeListScreen::render() {
    day_->setDate(provider_.day());
    meta_->page = provider_.page();
    meta_->totalPage = provider_.totalPage();
    meta_->totalCount = provider_.totalCount();
    TableRows rows;
    for (const NursingOvertime& entry : provider_.rows()) rows.push_back(TableRow::of(entry));
    table_->setRows(std::move(rows));
    table_->setLoading(provider_.loading());
    if (TablePagination* pager = table_->pagination()) pager->refresh();
}

} // namespace his

#include "moc_overtime_list_screen.cpp"
