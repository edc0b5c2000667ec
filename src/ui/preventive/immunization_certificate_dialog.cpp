/*
 * Builds the modal dialog that shows a vaccination certificate as an empty paged grid, and the
 * functions that open it. tableMeta() describes the grid without creating a widget, and the
 * constructor turns that description into an AppTable with two buttons under it. A tap in the last
 * column runs through a guarded callback to askDiscardReason(), which stacks a second modal on
 * top. Callers arrive either directly with a provider or by name through the DialogRegistry, and
 * both paths hand the certificate just a page number.
 */
#include "ui/preventive/immunization_certificate_dialog.h"

#include <utility>

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "core/app/dialogs/preventive_dialogs.h"
#include "core/app/table/table_meta.h"
#include "core/preventive/enrolled_patient_provider.h"
#include "core/store/color_tables.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/note_input_dialog.h"
#include "ui/common/screen_ports.h"
#include "ui/common/table/app_table.h"
#include "ui/preventive/vaccine_enroll_cancel_dialog.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

constexpr int kRowsPerPage = 15;
constexpr int kRowHeight = 34;
constexpr int kGridGap = 16;
constexpr double kWidthShare = 0.9;
constexpr double kHeightShare = 0.75;
// The header, a page of rows and the paging bar, as far as a 1280 × 800 window allows.
constexpr int kGridHeight = 470;

AppTableColumnMeta column(std::string key, std::string label, double width,
                          EnumTableColumnType type = EnumTableColumnType::string) {
    AppTableColumnMeta meta = readOnlyColumn(std::move(key), std::move(label), type, width);
    return meta;
}

AppTableColumnMeta defaultWidthColumn(std::string key, std::string label) {
    return readOnlyColumn(std::move(key), std::move(label));
}

TableTextStyle redText() {
    TableTextStyle style;
    style.color = material::kRed;
    return style;
}

// "Manually_inserted": its text in red on a pale red ground.
QObject* redOnRedCell(const TableRow& row) {
    // A row whose values are no object, or that lacks the key, gives null and so an empty label. A
    // string is taken as it is, because dump() would put quotes round it; other types go through
    // dump(), so true reads "true" and 1 reads "1".
    const Json value = row.values().is_object() ? row.values().value("manuallyInserted", Json()) : Json();
    auto* label = new QLabel(value.is_string() ? QString::fromStdString(value.get<std::string>())
                             : value.is_null() ? QString()
                                               : QString::fromStdString(value.dump()));
    label->setObjectName(QStringLiteral("certificateManualCell"));
    const QColor red = QColor::fromRgba(material::kRed);
    theme::setDataColours(label, red.lighter(185), red);
    return label;
}

// Key and label are empty since the column stands for an action and not for a field of the row. An
// empty onDiscard, the default in tableMeta(), is passed on as it is, so a grid described without
// a callback still has this column.
AppTableColumnMeta discardColumn(TableRowCallback onDiscard) {
    AppTableCellActionMeta discard;
    discard.width = 40;
    discard.height = 40;
    discard.iconSize = 20;
    discard.onTap = std::move(onDiscard);
    AppTableColumnMeta meta = readOnlyColumn("", "", EnumTableColumnType::action, 40);
    meta.disableSearch = true;
    meta.actions = std::vector<AppTableCellActionMeta>{discard};
    return meta;
}

} // namespace HIS_LOCAL
} // namespace

std::shared_ptr<AppTableMeta> ImmunizationCertificateDialog::tableMeta(int page, TableRowCallback onDiscard) {
    using K = EnumTableColumnType;
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = EnumTableType::full;
    meta->rowHeight = HIS_LOCAL::kRowHeight;
    meta->itemCount = HIS_LOCAL::kRowsPerPage;
    meta->showPagination = true;
    meta->showSearch = false;
    meta->showSummary = false;
    meta->page = page;
    meta->totalCount = 0;
    meta->totalPage = 0;
    AppTableColumnMeta hospital = HIS_LOCAL::column("whereImmunization", "Immunization_hospital", 220);
    hospital.style = HIS_LOCAL::redText();
    AppTableColumnMeta manual = HIS_LOCAL::column("manuallyInserted", "Manually_inserted", 140);
    manual.style = HIS_LOCAL::redText();
    manual.cellBuilder = HIS_LOCAL::redOnRedCell;
    // The numbers do not follow the list order (8 stands before 7, 10 before 9, and 1 is unused),
    // so move a number together with its column. Two pairs look like duplicates and are not:
    // dateCreated is read once as a date and once as a time, and the two "Department name" columns
    // have different keys.
    meta->columns = {
        {0, HIS_LOCAL::column("vacName", "Vaccine name", 110)},
        {2, HIS_LOCAL::column("dosName", "Dose name", 100)},
        {3, HIS_LOCAL::column("vaccineLot", "Vaccine lot", 100)},
        {4, HIS_LOCAL::column("dose", "Dose", 70)},
        {5, HIS_LOCAL::column("body", "Body", 90)},
        {6, HIS_LOCAL::column("dateCreated", "Administered date", 185, K::date)},
        {8, HIS_LOCAL::column("dateCreated", "Administered time", 185, K::time)},
        {7, HIS_LOCAL::defaultWidthColumn("departmentName", "Department name")},
        {10, HIS_LOCAL::column("vaccinatorDepartmentName", "Department name", 135)},
        {9, HIS_LOCAL::column("vaccinatorName", "Vaccinator name", 135)},
        {11, HIS_LOCAL::column("reaction", "Reaction", 100)},
        {12, std::move(hospital)},
        {13, std::move(manual)},
        {14, HIS_LOCAL::discardColumn(std::move(onDiscard))},
    };
    return meta;
}

ImmunizationCertificateDialog::ImmunizationCertificateDialog(QWidget* parent, int page)
    : DivavEduvAlertDialog(parent, QStringLiteral("View full certificate")) {
    setObjectName(QStringLiteral("immunizationCertificateDialog"));
    setBarrierDismissible(true);
    setBodyWidthFactor(HIS_LOCAL::kWidthShare);

    // The grid scrolls sideways by itself when its columns are wider than the dialog.
    auto* box = new QWidget(body());
    box->setObjectName(QStringLiteral("certificateBox"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addSpacing(HIS_LOCAL::kGridGap);
    AppTable::Options options;
    // The callback is stored in the grid's shared description, which can outlive the dialog, so it
    // holds a QPointer and does nothing once the dialog is gone. Dropping the task does not stop
    // it: a QCoro task starts at once and runs to its end without its handle.
    QPointer<ImmunizationCertificateDialog> self(this);
    auto onDiscard = [self](const TableRow&) {
        if (self) (void)askDiscardReason(self);
    };
    table_ = new AppTable(tableMeta(page, std::move(onDiscard)), std::move(options), box);
    table_->setObjectName(QStringLiteral("certificateTable"));
    column->addWidget(table_, 1);
    // With no margins and a gap of 16 on top, the table gets 470 − 16 = 454 of this. A full page
    // of rows alone is 15 × 34 = 510.
    box->setFixedHeight(HIS_LOCAL::kGridHeight);
    addChild(box);
    growBodyWithContent(HIS_LOCAL::kHeightShare);

    // Nothing turns the certificate into a PDF yet.
    pdf_ = new AppSolidButton(QStringLiteral("Convert to Pdf"), {}, this);
    pdf_->setObjectName(QStringLiteral("certificatePdf"));
    pdf_->setButtonEnabled(false);
    close_ = new AppTextButton(translate("Close"), [this] { leave(); }, this);
    close_->setObjectName(QStringLiteral("certificateClose"));
    setActions({pdf_, close_});
}

QCoro::Task<void> ImmunizationCertificateDialog::askDiscardReason(QWidget* parent) {
    auto* dialog = new NoteInputDialog(parent, QStringLiteral("Discard_reason"));
    dialog->setBarrierDismissible(true);
    co_await showModal(dialog);
}

// The provider comes by reference into a coroutine, which holds here because page() is read before
// the first suspension; do not use it after the await.
QCoro::Task<void> viewCertificateDialog(QWidget* parent, const EnrolledPatientProvider& provider) {
    co_await showModal(new ImmunizationCertificateDialog(parent, provider.page()));
}

void registerImmunizationDialogs(DialogRegistry& dialogs) {
    dialogs.add(preventive_dialogs::kImmunizationCertificate,
                [](QWidget* parent, Json arguments) -> QCoro::Task<std::optional<bool>> {
                    // The arguments are untyped JSON, so a missing, non-integer or negative page
                    // falls back to 0: {"page": 4} opens page 4, while {"page": "4"}, {"page": -1}
                    // and null open page 0.
                    const Json page = arguments.is_object() ? arguments.value("page", Json(0)) : Json(0);
                    const int shown = page.is_number_integer() ? page.get<int>() : 0;
                    co_await showModal(new ImmunizationCertificateDialog(parent, shown < 0 ? 0 : shown));
                    co_return std::nullopt;
                });
    dialogs.add(preventive_dialogs::kVaccineEnrollCancel,
                [](QWidget* parent, Json) -> QCoro::Task<std::optional<bool>> {
                    co_await VaccineEnrollCancelDialog::open(parent);
                    co_return std::nullopt;
                });
}

} // namespace his

#include "moc_immunization_certificate_dialog.cpp"
