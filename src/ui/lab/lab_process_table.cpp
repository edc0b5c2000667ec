/*
 * Shows the specimens held by a LaboratoryProvider as a grid and turns the row buttons into
 * requests and dialogs. Page and filter changes are passed to the list, and its changed signal
 * brings the outcome back through showRows(), which copies page, totals, rows and loading state
 * into the grid. The button handlers are coroutines working on their own copy of the specimen, and
 * they check that the table still exists before using it again after a wait. Receiving and adding
 * a note end by asking the list to fetch again, while a new barcode is left to the list itself.
 */
#include "ui/lab/lab_process_table.h"

#include <QPointer>
#include <QVBoxLayout>

#include "core/app/table/table_meta.h"
#include "core/app/ui_ports.h"
#include "core/base/base_bodies.h"
#include "core/base/date_extensions.h"
#include "core/lab/lab_bodies.h"
#include "core/net/reply_message.h"
#include "core/lab/lab_endpoints.h"
#include "core/lab/laboratory_provider.h"
#include "core/lab/sample_reception.h"
#include "core/store/color_tables.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/lab/lab_status_column.h"
#include "ui/lab/print_barcode_dialog.h"
#include "ui/common/popup_factory.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/table_pagination.h"
#include "ui/lab/change_barcode_dialog.h"
#include "ui/theme/lab_reception_palette.h"

namespace his {
namespace lab_process_table_detail {

using K = EnumTableColumnType;
using S = Specimen;

// A single row's id is wrapped because the receive body is built from a list. Without an id the
// result holds one empty string; it is not an empty list.
std::vector<std::string> onlyIdOf(const Specimen& specimen) { return {specimen.id.value_or("")}; }

// The action is the status id in the specimen copy the button was built with, so a status that
// changes while the note is being typed is not picked up.
UpdateLabNote noteBody(const Specimen& specimen, const QString& note) {
    UpdateLabNote body;
    body.specimendId = specimen.id.value_or("");
    body.action = specimen.statusId.value_or("");
    body.note = note.toStdString();
    return body;
}

// A row button; `needsId`: disabled on a row without an id, so no request carries an empty one.
AppTableColumnMeta buttonColumn(const char* label, const char* name, std::uint32_t color, uint icon, bool needsId,
                                std::function<void(const Specimen&)> onTap) {
    AppTableColumnMeta c = readOnlyColumn("", label, K::action, 65);
    // The builder is stored and runs later, for each cell. `name` is kept as a bare pointer, so
    // callers must pass text that lives as long as the column, as the string literals below do.
    c.cellBuilder = [name, color, icon, needsId, onTap = std::move(onTap)](const TableRow& row) -> QObject* {
        const Specimen* specimen = row.as<Specimen>();
        AppIconButton::Options look;
        look.color = QColor::fromRgba(color);
        look.width = 60;
        look.height = 30;
        look.iconSize = 15;
        // The click handler owns this copy, because the row may be replaced by newer data before
        // the button is pressed. A row that holds no specimen gets a blank one, and its button is
        // disabled below.
        const Specimen copy = specimen ? *specimen : Specimen();
        auto* button = new AppIconButton(icon, [onTap, copy] { onTap(copy); }, look);
        button->setObjectName(QString::fromLatin1(name));
        // An id of "" counts as missing. With needsId false, any row that holds a specimen gets a
        // working button.
        button->setEnabled(specimen && (!needsId || (specimen->id && !specimen->id->empty())));
        return button;
    };
    return c;
}

// Takes the first entry of the steps. The empty test has to come first, since front() on an empty
// vector is undefined.
QString stepTime(const Specimen& s) {
    if (s.processes.empty()) return {};
    return QString::fromStdString(DateTimeFormatting::toStringFormatted(s.processes.front().dateCreated, "yyyy-MM-dd HH:mm"));
}

QString stepNote(const Specimen& s) {
    if (s.processes.empty()) return {};
    return QString::fromStdString(s.processes.front().note.value_or(""));
}

} // namespace lab_process_table_detail
using namespace lab_process_table_detail;

// The list is held by reference and must outlive this widget; the filter may be null and is then
// replaced by a private one.
LabProcessTable::LabProcessTable(LaboratoryProvider& list, std::shared_ptr<BaseFilter> filter,
                                 std::function<void(const Specimen&)> onSelect, QWidget* parent)
    : QWidget(parent), list_(list), filter_(std::move(filter)), onSelect_(std::move(onSelect)) {
    setObjectName(QStringLiteral("labProcessTable"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (!filter_) filter_ = std::make_shared<BaseFilter>();
    // The filter can come from an earlier table, so its page is set to the list's current one.
    // This happens before tableMeta(), which puts the filter into the grid's description.
    filter_->range.page = list_.page();
    meta_ = tableMeta();
    table_ = new AppTable(meta_, {}, this);
    table_->setObjectName(QStringLiteral("labProcessGrid"));
    layout->addWidget(table_);
    connect(&list_, &LaboratoryProvider::changed, this, &LabProcessTable::showRows);
    // The list may already hold specimens, and no signal will announce those, so they are shown at
    // once.
    showRows();
}

// Describes the grid: its options, callbacks and columns. The callbacks hold a guarded pointer, as
// the description is shared and could outlast the table.
std::shared_ptr<AppTableMeta> LabProcessTable::tableMeta() {
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = EnumTableType::basic;
    meta->tableKey = "lab_process_table";
    meta->rowHeight = 34;
    meta->showSearch = true;
    meta->showPagination = true;
    meta->showSummary = true;
    // The page size is the list's own constant, so the grid and the holder count pages alike.
    meta->itemCount = LaboratoryProvider::kPageSize;
    meta->filter = filter_;
    QPointer<LabProcessTable> self(this);
    // No fetch function is set on this description. Changes of page and filter go to the list, and
    // new rows come in only through showRows().
    meta->onChangePage = [self](int page) {
        if (self) self->list_.onChangePage(page);
    };
    meta->onFilterChanged = [self](const BaseFilter& filter) {
        if (self) self->list_.onChangeFilter(filter);
    };
    meta->onTap = onRow<Specimen>([self](const Specimen& s) {
        if (self && self->onSelect_) self->onSelect_(s);
    });
    AppTableColumnMeta check = readOnlyColumn("", "", K::checkbox, 50);
    AppTableColumnMeta status = labStatusColumn();
    AppTableColumnMeta ordered = recordColumn<S>("dateCreated", "Order_date", &S::dateCreated, K::datetime);
    ordered.disableSearch = true;
    AppTableColumnMeta nationalId = maskedRecordColumn<S>("patient/nationalityId", "National_ID",
                                                          [](const S& s) { return nested(s.patient, &Patient::nationalityId); });
    nationalId.width = 110;
    AppTableColumnMeta type = recordColumn<S>("type/nameMn", "Type", [](const S& s) { return nested(s.type, &Type::nameMn); });
    // Replaces only the value read from the row, giving "биохими" for "Биохими", and null when the
    // type or its name is missing. QString does the lowering because it handles Cyrillic, which a
    // byte-wise conversion of UTF-8 would leave unchanged.
    type.read = [](const TableRow& row) -> Json {
        const S* s = row.as<S>();
        if (!s || !s->type || !s->type->nameMn) return Json();
        return QString::fromStdString(*s->type->nameMn).toLower().toStdString();
    };
    // Builds the three columns that share the key "processes" but show different texts. Value and
    // cell text come from the same function, so they cannot disagree; a row that holds no specimen
    // gives null and an empty text.
    const auto fromSteps = [](const char* label, std::function<QString(const S&)> text) {
        AppTableColumnMeta c = readOnlyColumn("processes", label);
        c.read = [text](const TableRow& row) -> Json {
            const S* s = row.as<S>();
            return s ? Json(text(*s).toStdString()) : Json();
        };
        c.cellText = [text](const TableRow& row) {
            const S* s = row.as<S>();
            return s ? text(*s) : QString();
        };
        return c;
    };
    // The name is not in the specimen but in the list's process map: specimen id, then the
    // Collected step, then "fullName". A gap at any level gives an empty cell. The type is tested
    // before get<std::string>(), which throws on a value that is not a string.
    const auto collector = [self](const S& s) -> QString {
        if (!self) return {};
        const auto& map = self->list_.processMap();
        const auto entry = map.find(s.id.value_or(""));
        if (entry == map.end()) return {};
        const auto step = entry->second.find(std::string(toWire(SpecimenStatus::Collected)));
        if (step == entry->second.end() || !step->second.is_object()) return {};
        const auto name = step->second.find("fullName");
        return name != step->second.end() && name->is_string() ? QString::fromStdString(name->get<std::string>()) : QString();
    };
    // The numbers 0 to 23 are each used once, though not in sequence here, so a further column
    // needs a new one. Printing passes false for needsId because it works from the barcode alone;
    // a specimen without a barcode opens the dialog with an empty text. The handlers' tasks are
    // discarded on purpose: a QCoro task starts at once and runs on without its handle.
    meta->columns = {
        {0, std::move(check)},
        {1, buttonColumn("Receive", "labProcessReceive", theme::labReception::receive, Glyph::receive, true,
                         [self](const S& s) { if (self) (void)self->receiveSpecimen(s); })},
        {18, buttonColumn("Barcode_print", "labProcessPrint", theme::labReception::action, Glyph::print, false,
                          [self](const S& s) { if (self) (void)self->barcodeShow(QString::fromStdString(s.barcode.value_or(""))); })},
        {19, buttonColumn("Barcode_change", "labProcessChange", theme::labReception::action, Glyph::editNote, true,
                          [self](const S& s) { if (self) (void)self->onChange(s); })},
        {20, buttonColumn("Add_description", "labProcessNote", theme::labReception::action, Glyph::note, true,
                          [self](const S& s) { if (self) (void)self->onAddDescription(s); })},
        {8, std::move(status)},
        {2, std::move(ordered)},
        {21, recordColumn<S>("visit/saleOrderName", "Order_number", [](const S& s) { return nested(s.visit, &Visit::saleOrderName); })},
        {3, recordColumn<S>("barcode", "Barcode", &S::barcode, K::string, 100)},
        {22, recordColumn<S>("patient/code", "Patient_Id", [](const S& s) { return nested(s.patient, &Patient::code); })},
        {4, std::move(nationalId)},
        {5, recordColumn<S>("patient/lastName", "Last_name", [](const S& s) { return nested(s.patient, &Patient::lastName); })},
        {6, recordColumn<S>("patient/firstName", "First_name", [](const S& s) { return nested(s.patient, &Patient::firstName); })},
        {7, std::move(type)},
        {9, recordColumn<S>("sample/nameMn", "Specimen", [](const S& s) { return nested(s.sample, &Sample::nameMn); })},
        {23, recordColumn<S>("tube/name", "Tube", [](const S& s) { return nested(s.tube, &Tube::name); })},
        {10, recordColumn<S>("branch/name", "Branch", [](const S& s) { return nested(s.branch, &Tube::name); })},
        {11, fromSteps("Specimen_collector", collector)},
        {12, fromSteps("Collected_date", &stepTime)},
        {13, fromSteps("Description", &stepNote)},
        {14, recordColumn<S>("patient/patientClass", "Patient_type", [](const S& s) { return nested(s.patient, &Patient::patientClass); })},
        {15, recordColumn<S>("department/name", "Department", [](const S& s) { return nested(s.department, &Tube::name); })},
        {16, recordColumn<S>("ward/name", "Ward", [](const S& s) { return nested(s.ward, &Tube::name); })},
        {17, recordColumn<S>("room/name", "Room", [](const S& s) { return nested(s.room, &Tube::name); })},
    };
    return meta;
}

// Page and totals come from the list, not from the number of rows at hand. They are written to the
// shared meta_ before the rows are set, and the loading state follows the list on each call.
void LabProcessTable::showRows() {
    meta_->page = list_.page();
    meta_->totalPage = list_.totalPage();
    meta_->totalCount = list_.totalCount();
    TableRows rows;
    for (const Specimen& specimen : list_.specimens()) rows.push_back(TableRow::of(specimen));
    table_->setRows(std::move(rows));
    table_->setLoading(list_.isLoading());
    // The pager follows the holder's notices only; these totals are the screen's own.
    if (TablePagination* pager = table_->pagination()) pager->refresh();
}

// The specimen is taken by value so that it lives in the coroutine's frame; a reference could
// dangle once the button that started the call is gone.
QCoro::Task<void> LabProcessTable::receiveSpecimen(Specimen specimen) {
    QPointer<LabProcessTable> self(this);
    const ResponseHelper<ResponseBody> reply = co_await PmsApi::createNewCollect(receivedBody(onlyIdOf(specimen)));
    // The table may have been destroyed during the request, and list_ is reached through it. After
    // the closing popup no such test is needed, as nothing of the table is used there.
    if (!self) co_return;
    if (!reply.isSuccess) {
        const QString message = replyMessageOr(reply, QStringLiteral("Failed"));
        co_await Ports::popup().error(message);
        co_return;
    }
    (void)list_.fetchProcess();
    const QString message = QStringLiteral("Successfully_received");
    co_await Ports::popup().success(message);
}

QCoro::Task<void> LabProcessTable::onAddDescription(Specimen specimen) {
    QPointer<LabProcessTable> self(this);
    const std::optional<QString> note =
        co_await PopupFactory::showCreateNotes(this, nullptr, std::nullopt, std::nullopt, QStringLiteral("Add_description"));
    // A missing value means that no note was given, and nothing is sent. Only its presence is
    // tested, so a note that is present but empty still goes out.
    if (!self || !note) co_return;
    const ResponseHelper<ResponseBody> reply = co_await PmsApi::updateLabNote(noteBody(specimen, *note));
    // The request is a second wait, so the earlier test no longer holds and is repeated before
    // list_ is used.
    if (!self) co_return;
    if (!reply.isSuccess) {
        const QString message = replyMessageOr(reply, QStringLiteral("Failed"));
        co_await Ports::popup().error(message);
        co_return;
    }
    (void)list_.fetchProcess();
    const QString message = QStringLiteral("Successfully_set_note");
    co_await Ports::popup().success(message);
}

// Sends no request and shows no message of its own: the chosen barcode and the specimen are handed
// to the list. Without a chosen barcode nothing changes.
QCoro::Task<void> LabProcessTable::onChange(Specimen specimen) {
    QPointer<LabProcessTable> self(this);
    const std::optional<QString> barcode = co_await ChangeBarcodeDialog::open(this, specimen);
    if (!self || !barcode) co_return;
    list_.changeBarCode(barcode->toStdString(), specimen);
}

// The text is taken by value because the print button passes a temporary. Nothing of the table is
// used after the wait, hence no guarded pointer.
QCoro::Task<void> LabProcessTable::barcodeShow(QString barcode) {
    co_await PrintBarcodeDialog::open(this, std::move(barcode));
}

} // namespace his

#include "moc_lab_process_table.cpp"
