/*
 * Shows the appointments of a date range as a table with one row per report, below two date
 * pickers. The state object holds the range, the reports and the busy flag. A picker hands its
 * date to the state, the state emits changed, and render copies the state back into pickers and
 * table. One list of consultation kinds supplies both the mark columns of the table and the codes
 * given out by reportConsultationCodes, so the two cannot drift apart.
 */
#include "ui/emr/appointment_1b_dialog.h"

#include <QHBoxLayout>

#include "core/app/table/table_meta.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_date_picker.h"
#include "ui/common/table/app_table.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// Side of the check icon in pixels.
constexpr int kMarkSize = 14;

// The consultation columns: label (a translation key) and code.
const std::vector<std::pair<const char*, const char*>>& consultationColumns() {
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid. The order here is the left-to-right order of the mark columns.
    static const std::vector<std::pair<const char*, const char*>> columns = {
        {"Эмчийн үзлэг (Анхан)", "at0010"},
        {"Эмчийн үзлэг (Давтан)", "at0011"},
        {"Эмчийн үзлэг (Урьдчилан сэргийлэх)", "at0005"},
        {"Эмчийн үзлэг (Идэвхитэй хяналтаар)", "at0006"},
        {"Эмчийн үзлэг (Гэрийн эргэлтээр)", "at0008"},
        {"Эмчийн үзлэг (Дуудлагаар гэрийн)", "at0009"},
    };
    return columns;
}

// The check icon, 14 pixels in the brand colour, in the middle of its cell.
QWidget* consultationMark(const std::string& code) {
    // Created without a parent, so the receiver of the cell has to take it over. The object name
    // ends in the code, for example "appointment1bMark:at0010", which lets a mark be found by its
    // kind.
    auto* cell = new QWidget;
    cell->setObjectName(QStringLiteral("appointment1bMark:") + QString::fromStdString(code));
    auto* layout = new QHBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AppGlyph(Glyph::check, kMarkSize, &theme::Tokens::primaryTone, cell), 0, Qt::AlignCenter);
    return cell;
}

// Collects the columns in display order first and numbers them in one pass at the end, so a column
// can be inserted without renumbering the others.
std::shared_ptr<AppTableMeta> reportMeta() {
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = EnumTableType::basic;
    meta->showSearch = false;
    using R = LcAppointment1bReport;
    // Makes a column that reads one member of the report's patient. The member parameter is auto
    // because the pointers passed in differ in type from column to column.
    auto patient = [](std::string key, std::string label, auto member) {
        return recordColumn<R>("appointment/patient/" + key, std::move(label),
                               [member](const R& r) { return nested(r.appointment.patient, member); });
    };
    // Built ahead of the list because its labels must be set before it is moved in among the
    // others.
    AppTableColumnMeta gender = patient("gender", "Gender", &Patient::gender);
    gender.labels = genderMap();
    std::vector<AppTableColumnMeta> columns = {
        patient("fullName", "Name", &Patient::fullName),
        maskedRecordColumn<R>("appointment/patient/nationalityId", "National_ID",
                              [](const R& r) { return nested(r.appointment.patient, &Patient::nationalityId); }),
        patient("firstAddress", "Address", &Patient::getAddress),
        patient("occupation", "Ажил, мэргэжил", &Patient::occupation),
        patient("degree", "Degree", &Patient::degree),
        patient("work", "Work", &Patient::work),
        patient("age", "Age", &Patient::ageValue),
        std::move(gender),
    };
    // A drawn mark under the column of the visit's consultation kind.
    for (const auto& [label, code] : consultationColumns()) {
        AppTableColumnMeta mark = readOnlyColumn("", label);
        // The builder owns a copy of the code, since it runs long after this loop has ended. It
        // returns null, so no mark is drawn, when the row holds no report or the report is of
        // another kind. A report of kind at0011 gets its mark in the second of the six
        // consultation columns and in no other.
        mark.cellBuilder = [code = std::string(code)](const TableRow& row) -> QObject* {
            const R* report = row.as<R>();
            if (!report || report->consultationType() != code) return nullptr;
            return consultationMark(code);
        };
        columns.push_back(std::move(mark));
    }
    columns.push_back(recordColumn<R>("primaryDiagnose", "Үндсэн онош /ӨОУА-10/", &R::primaryDiagnose));
    // Numbers start at 1: the eight patient columns take 1 to 8, the six marks 9 to 14 and the
    // diagnosis 15.
    int number = 0;
    for (auto& c : columns) {
        c.disableSearch = true;
        meta->columns.push_back({++number, std::move(c)});
    }
    return meta;
}

} // namespace HIS_LOCAL
} // namespace

const std::vector<std::string>& reportConsultationCodes() {
    // Derived once from the column list, in the same order.
    static const std::vector<std::string> codes = [] {
        std::vector<std::string> out;
        for (const auto& column : HIS_LOCAL::consultationColumns()) out.emplace_back(column.second);
        return out;
    }();
    return codes;
}

// Keeps the order of the reports; an empty list gives an empty table.
TableRows appointment1bRows(const std::vector<LcAppointment1bReport>& reports) {
    TableRows rows;
    rows.reserve(reports.size());
    for (const auto& report : reports) rows.push_back(TableRow::of(report));
    return rows;
}

// The pickers and the table must exist before render runs, because it uses them without a null
// check. That is why the signal is connected last.
Appointment1bDialog::Appointment1bDialog(QWidget* parent, Appointment1bReportOptions options)
    : DivavEduvAlertDialog(parent), state_(std::move(options), this) {
    setObjectName(QStringLiteral("appointment1bDialog"));
    setBodyWidthFactor(0.9);
    setTitle(translate("1Б"));
    addChild(buildDates());
    AppTable::Options table;
    // 34 * 10 + 120 gives 460 pixels. The minimum height below repeats the sum, so change both
    // together.
    table.height = 34 * 10 + 120;
    table_ = new AppTable(HIS_LOCAL::reportMeta(), std::move(table));
    table_->setObjectName(QStringLiteral("appointment1bTable"));
    table_->setMinimumHeight(34 * 10 + 120);
    addChild(table_);
    connect(&state_, &Appointment1bReportState::changed, this, &Appointment1bDialog::render);
    // Shows the state as it stands now instead of waiting for its first change.
    render();
}

QWidget* Appointment1bDialog::buildDates() {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(theme::current().space.md);
    AppDatePicker::Options start;
    start.label = translate("Start_date");
    start.selectedDate = state_.startDate();
    start.onChange = [this](std::optional<DateTime> date) {
        // False means the state did not take the date, so the picker is set back to the one the
        // state still holds. The handler reads start_ when it is called, by which time the
        // assignment below has been made.
        if (!state_.setStartDate(date)) start_->setSelectedDate(state_.startDate());
    };
    start_ = new AppDatePicker(std::move(start));
    start_->setObjectName(QStringLiteral("appointment1bStartDate"));
    AppDatePicker::Options end;
    end.label = translate("End_date");
    end.selectedDate = state_.endDate();
    end.onChange = [this](std::optional<DateTime> date) {
        if (!state_.setEndDate(date)) end_->setSelectedDate(state_.endDate());
    };
    end_ = new AppDatePicker(std::move(end));
    end_->setObjectName(QStringLiteral("appointment1bEndDate"));
    layout->addWidget(start_);
    layout->addWidget(end_);
    layout->addStretch(1);
    return row;
}

// Copies the whole state into the widgets, whatever part of it changed.
void Appointment1bDialog::render() {
    start_->setSelectedDate(state_.startDate());
    end_->setSelectedDate(state_.endDate());
    table_->setRows(appointment1bRows(state_.reports()));
    table_->setLoading(state_.loading());
}

QCoro::Task<void> Appointment1bDialog::open(QWidget* parent) {
    co_await showModal(new Appointment1bDialog(parent));
}

} // namespace his

#include "moc_appointment_1b_dialog.cpp"
