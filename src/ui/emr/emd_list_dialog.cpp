/*
 * Shows the certificate form as a view over state_, which holds the values and decides what can be
 * created or updated. Input goes one way, from a control's callback into a setter of the state;
 * the changed signal then runs render(), which writes the state back into every control. The
 * employer table has ticks of its own, so onChecked() and render() translate between ticks and the
 * one selected index, with syncingChecks_ keeping them from calling each other in a circle. When
 * the state reports finished, the certificate is put in result_ and the dialog closes, and ask()
 * hands it to its caller.
 */
#include "ui/emr/emd_list_dialog.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QScrollArea>
#include <QTimer>
#include <QLabel>
#include <QVBoxLayout>

#include "core/app/table/table_meta.h"
#include "core/base/json.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_date_picker.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_loading.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/app_widgets.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"
#include "ui/common/text_controller.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr int kFieldWidth = 180;

std::optional<QString> qText(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return QString::fromStdString(*text);
}

// An employer's row, named by its place in the list.
struct OrganizationRow {
    std::string id;
    EmdOrgItem organization;
};

// Gives the rows the ids "0", "1", "2" and so on, which placeOf() later turns back into indexes of
// the state's employer list.
TableRows organizationRows(const std::vector<EmdOrgItem>& organizations) {
    TableRows rows;
    rows.reserve(organizations.size());
    for (std::size_t i = 0; i < organizations.size(); ++i)
        rows.push_back(TableRow::of(OrganizationRow{std::to_string(i), organizations[i]}));
    return rows;
}

// The member pointer picks which EmdOrgItem field the column shows, so one template serves all the
// text columns of the table.
template <class M> AppTableColumnMeta organizationColumn(std::string key, std::string label, M member) {
    return recordColumn<OrganizationRow>(std::move(key), std::move(label),
                                         [member](const OrganizationRow& row) { return row.organization.*member; });
}

// The id "3" gives 3; a text that is not a whole number, or a negative one, gives no place. The
// result is optional so that it compares directly with the state's selectedIndex().
std::optional<std::size_t> placeOf(const TableRow& row) {
    bool ok = false;
    const int place = QString::fromStdString(row.idText()).toInt(&ok);
    if (!ok || place < 0) return std::nullopt;
    return std::size_t(place);
}

QWidget* column(QWidget* field) {
    field->setMinimumWidth(kFieldWidth);
    return field;
}

} // namespace HIS_LOCAL
} // namespace

// The controls are built before the signals are connected and render() runs, because render() uses
// all of them without a null check.
EmdListDialog::EmdListDialog(QWidget* parent, EmdListDialogInputs inputs, EmdListDialogOptions options)
    : DivavEduvAlertDialog(parent), state_(std::move(inputs), std::move(options), this) {
    setObjectName(QStringLiteral("emdListDialog"));
    setBarrierDismissible(false);
    setBodyWidthFactor(0.8);
    setTitle(state_.title());
    addChild(buildFieldRow());
    addChild(new AppDivider(1));
    addChild(buildOrganizations());
    buildActions();
    connect(&state_, &EmdListDialogState::changed, this, &EmdListDialog::render);
    // The certificate is stored before leave(), since the one waiting in ask() reads it once the
    // dialog has been answered.
    connect(&state_, &EmdListDialogState::finished, this, [this](const EmdList& list) {
        *result_ = list;
        leave(QVariant(true));
    });
    render();
}

QWidget* EmdListDialog::buildFieldRow() {
    auto* row = new QWidget(body());
    row->setObjectName(QStringLiteral("emdListFields"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(theme::current().space.md);

    AppFormField::Options doctor;
    doctor.label = translate("General_doctor");
    doctor.readOnly = true;
    doctor_ = new AppFormField(std::move(doctor), nullptr, row);
    doctor_->setObjectName(QStringLiteral("emdListDoctor"));
    layout->addWidget(HIS_LOCAL::column(doctor_));

    AppDropdown::Options kind;
    kind.label = translate("Листийн төрөл");
    kind.width = HIS_LOCAL::kFieldWidth;
    kind_ = new AppDropdown(emdListKinds(), [this](const std::optional<QString>& v) { state_.setListType(v); },
                            std::move(kind), nullptr, row);
    kind_->setObjectName(QStringLiteral("emdListKind"));
    layout->addWidget(kind_);

    // Both cause dropdowns share these options, so they are passed on without a move. Both also
    // sit in the row from the start, and render() shows the one that fits the chosen kind.
    AppDropdown::Options cause;
    cause.label = translate("Type");
    cause.width = HIS_LOCAL::kFieldWidth;
    disability_ = new AppDropdown(
        state_.causeTypes(), [this](const std::optional<QString>& v) { state_.setDisabilityType(v); }, cause, nullptr, row);
    disability_->setObjectName(QStringLiteral("emdListDisabilityType"));
    layout->addWidget(disability_);
    pregnancy_ = new AppDropdown(
        state_.maternityTypes(), [this](const std::optional<QString>& v) { state_.setPregnancyType(v); }, cause, nullptr, row);
    pregnancy_->setObjectName(QStringLiteral("emdListPregnancyType"));
    layout->addWidget(pregnancy_);

    AppDatePicker::Options start;
    start.label = translate("Start_date");
    // A false answer from the state means the date was not taken, so the picker is set back to the
    // date the state still holds and the two do not drift apart. The end date works the same way.
    start.onChange = [this](std::optional<DateTime> date) {
        if (!state_.setStartDate(date)) start_->setSelectedDate(state_.values().startDate);
    };
    start_ = new AppDatePicker(std::move(start), nullptr, row);
    start_->setObjectName(QStringLiteral("emdListStartDate"));
    layout->addWidget(HIS_LOCAL::column(start_));

    AppDatePicker::Options end;
    end.label = translate("End_date");
    end.onChange = [this](std::optional<DateTime> date) {
        if (!state_.setEndDate(date)) end_->setSelectedDate(state_.values().endDate);
    };
    end_ = new AppDatePicker(std::move(end), nullptr, row);
    end_->setObjectName(QStringLiteral("emdListEndDate"));
    layout->addWidget(HIS_LOCAL::column(end_));

    // Read-only, as the number is not typed in: render() fills it with the state's dayCountText().
    AppFormField::Options days;
    days.label = translate("Day");
    days.inputFormatters = {digitsOnlyFormatter()};
    days.readOnly = true;
    days_ = new AppFormField(std::move(days), nullptr, row);
    days_->setObjectName(QStringLiteral("emdListDays"));
    days_->setMinimumWidth(80);
    layout->addWidget(days_);
    layout->addStretch(1);
    return row;
}

QWidget* EmdListDialog::buildOrganizations() {
    organizations_ = new QWidget(body());
    organizations_->setObjectName(QStringLiteral("emdListOrganizations"));
    auto* layout = new QVBoxLayout(organizations_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(theme::current().space.sm);
    auto* title = new QLabel(translate("Organization"), organizations_);
    title->setFont(theme::fontFor(theme::current(), theme::current().titleSmall));
    layout->addWidget(title);

    // Kept in a member and shared with the table. The callback it carries captures this and leads
    // each change of the ticks to onChecked().
    meta_ = std::make_shared<AppTableMeta>();
    meta_->type = EnumTableType::full;
    meta_->rowHeight = 34;
    meta_->itemCount = 10;
    meta_->showSearch = false;
    meta_->hideToolbar = true;
    meta_->columns = {{0, readOnlyColumn("", "", EnumTableColumnType::checkbox, 42)},
                      {1, HIS_LOCAL::organizationColumn("orgId", "Id", &EmdOrgItem::orgId)},
                      {2, HIS_LOCAL::organizationColumn("orgName", "Name", &EmdOrgItem::orgName)},
                      {3, HIS_LOCAL::organizationColumn("province", "Province", &EmdOrgItem::province)},
                      {4, HIS_LOCAL::organizationColumn("regnum", "regnum", &EmdOrgItem::regnum)}};
    meta_->onChangeChecked = [this](const TableRows& checked) { onChecked(checked); };
    AppTable::Options options;
    // 34 * 10 + 120 = 460: ten rows of the rowHeight set above, and 120 for what surrounds them.
    // The minimum height below repeats the sum, so change them together with rowHeight and
    // itemCount.
    options.height = 34 * 10 + 120;
    table_ = new AppTable(meta_, std::move(options), organizations_);
    table_->setObjectName(QStringLiteral("emdListOrganizationTable"));
    table_->setMinimumHeight(34 * 10 + 120);
    layout->addWidget(table_);
    return organizations_;
}

// All four actions are added once; render() then shows or hides the busy mark, Create and Update,
// while Cancel stays and closes the dialog without a certificate.
void EmdListDialog::buildActions() {
    busy_ = new AppLoadingAnimation(24, 24);
    busy_->setObjectName(QStringLiteral("emdListBusy"));
    auto* cancel = new AppOutlinedButton(translate("Cancel"), [this] { leave(); });
    cancel->setObjectName(QStringLiteral("emdListCancel"));
    create_ = new AppSolidButton(translate("Create"), [this]() -> QCoro::Task<void> { co_await state_.save(); });
    create_->setObjectName(QStringLiteral("emdListCreate"));
    update_ = new AppSolidButton(translate("Update"), [this]() -> QCoro::Task<void> { co_await state_.update(); });
    update_->setObjectName(QStringLiteral("emdListUpdate"));
    setActions({busy_, cancel, create_, update_});
}

// One tick at a time: a newly ticked employer replaces the one before; unticking leaves none.
void EmdListDialog::onChecked(const TableRows& checked) {
    // render() changes ticks itself, and without this guard those changes would come back here as
    // if the user had made them and alter the selection.
    if (syncingChecks_) return;
    // With employer 1 selected and rows 1 and 3 ticked, row 1 is passed over and 3 is chosen;
    // render() then removes the tick of row 1. With row 1 unticked the list is empty and the
    // selection is cleared. If several rows differ from the selection, the last one wins.
    std::optional<std::size_t> chosen;
    for (const TableRow& row : checked)
        if (HIS_LOCAL::placeOf(row) != state_.selectedIndex()) chosen = HIS_LOCAL::placeOf(row);
    state_.selectOrganization(chosen);
}

void EmdListDialog::render() {
    const EmdListDialogValues& v = state_.values();
    // With no kind chosen this is empty and matches neither text below, so both cause dropdowns
    // are hidden.
    const auto listType = v.listType.value_or("");
    doctor_->editor()->setText(QString::fromStdString(v.generalDoctorName.value_or("")));
    kind_->setCallerValue(HIS_LOCAL::qText(v.listType));
    disability_->setCallerValue(HIS_LOCAL::qText(v.disabilityType));
    pregnancy_->setCallerValue(HIS_LOCAL::qText(v.pregnancyType));
    disability_->setVisible(listType == "DISABILITY");
    pregnancy_->setVisible(listType == "PREGNANT");
    start_->setSelectedDate(v.startDate);
    end_->setSelectedDate(v.endDate);
    days_->editor()->setText(state_.dayCountText());

    const auto& organizations = state_.organizations();
    // isVisibleTo() asks whether the block would show once the dialog does. isVisible() would be
    // false for as long as the dialog itself is not on screen, as in the first render() from the
    // constructor.
    if (organizations_->isVisibleTo(this) != !organizations.empty()) {
        organizations_->setVisible(!organizations.empty());
        // Once the layout has taken the shown table in.
        QTimer::singleShot(0, this, &EmdListDialog::fitBody);
    }
    // The rows are set only when their number differs from the last one shown, so an ordinary
    // change of a field leaves the table's rows in place.
    if (organizations.size() != shownOrganizations_) {
        shownOrganizations_ = organizations.size();
        table_->setRows(HIS_LOCAL::organizationRows(organizations));
    }
    // The table's ticks follow the chosen employer.
    syncingChecks_ = true;
    // The loop runs over a list of its own because onChangeCheckedRow() changes the ticks while it
    // goes. That call flips a row: here it unticks, and below it ticks.
    const TableRows checked = table_->holder().checkedRows();
    for (const TableRow& row : checked)
        if (HIS_LOCAL::placeOf(row) != state_.selectedIndex()) table_->holder().onChangeCheckedRow(row);
    // Only a row that is not yet ticked is flipped, as a second flip would remove the tick again.
    if (state_.selectedIndex())
        for (const TableRow& row : table_->model().bodyRows())
            if (HIS_LOCAL::placeOf(row) == state_.selectedIndex() && !table_->holder().isChecked(row))
                table_->holder().onChangeCheckedRow(row);
    syncingChecks_ = false;

    busy_->setVisible(state_.loading());
    create_->setVisible(state_.canCreate());
    update_->setVisible(state_.canUpdate());
}

// The body grows with the employer table, as far as the window allows.
void EmdListDialog::fitBody() { fitBodyToContent(); }

// Gives no value when the dialog is cancelled, else the certificate that the finished handler
// stored.
QCoro::Task<std::optional<EmdList>> EmdListDialog::ask(QWidget* parent, EmdListDialogInputs inputs) {
    auto* dialog = new EmdListDialog(parent, std::move(inputs));
    // Taken before the wait, so the result can be read afterwards without touching the dialog,
    // which may be gone by then.
    const std::shared_ptr<std::optional<EmdList>> result = dialog->result_;
    const auto answer = co_await showModal(dialog);
    if (!answer) co_return std::nullopt;
    co_return *result;
}

} // namespace his

#include "moc_emd_list_dialog.cpp"
