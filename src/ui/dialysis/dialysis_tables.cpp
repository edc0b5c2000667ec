/*
 * Provides the patient and session tables, their row menus and icon columns, and the two popups
 * that the menus lead to. Each table fills a shared meta with common list settings, its columns
 * and a row menu callback, then builds its grid from that meta. A menu entry opens either the
 * appointment order history or the notes dialog. Applying a note shows the message that nothing
 * was recorded, and confirming that message closes the dialog as well. The callbacks hold guarded
 * pointers to their widgets, so they do nothing once the widget is gone.
 */
#include "ui/dialysis/dialysis_tables.h"

#include <optional>
#include <string>
#include <utility>

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "core/day_service/dialysis_records.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/modal_surface.h"
#include "ui/common/pop_ups.h"
#include "ui/common/popup_factory.h"
#include "ui/common/table/app_table.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// Glyph size for the icon columns of both tables here; other callers of dialysisIconColumn pass
// their own, such as 15 in the examination.
constexpr int kListGlyph = 20;

// A row menu entry: the label (looked up by the table) and the menu glyph.
AppTableCellActionMeta menuEntry(const char* label, TableRowCallback onTap) {
    AppTableCellActionMeta entry;
    entry.label = label;
    entry.icon = dialysis_glyph::kMenuEntry;
    entry.onTap = std::move(onTap);
    return entry;
}

// Returns a label without a parent, to be handed over as popup content. The font is taken from the
// theme once, when the label is made.
QWidget* notRecordedText() {
    auto* label = new QLabel(translate("Dialysis_nothing_recorded"));
    label->setObjectName(QStringLiteral("popupText"));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    // Plain text keeps QLabel from reading markup into a translation that contains angle brackets.
    label->setTextFormat(Qt::PlainText);
    label->setFont(theme::fontFor(theme::current(), theme::current().bodyMedium));
    return label;
}

// Settings that both tables share. The key, the columns and the row menu are left to each
// constructor, which must add them before building its grid.
void basicList(AppTableMeta& meta) {
    meta.type = EnumTableType::basic;
    meta.showSearch = true;
    meta.showPagination = true;
    meta.showSummary = false;
    meta.itemCount = 10;
    meta.rowHeight = 34;
}

} // namespace HIS_LOCAL
} // namespace

// Builds a fresh list of entries on each call: four for a patient row, seven for a session row.
// None of them uses the row it is tapped on, so an entry acts the same for every row.
std::vector<AppTableCellActionMeta> dialysisRowActions(DialysisRowMenu menu, QWidget* context) {
    // The entries may still be held when the context widget is destroyed; the guarded pointer then
    // turns null and a tap does nothing.
    QPointer<QWidget> where(context);
    const TableRowCallback record = [where](const TableRow&) {
        if (where) PopupFactory::showAppointmentOrderHistory(where, std::string());
    };
    const TableRowCallback notes = [where](const TableRow&) {
        if (where) (void)showDialysisNotes(where);
    };
    std::vector<AppTableCellActionMeta> entries;
    // Only the first entry opens the order history, and only its label depends on the menu. All
    // the later ones open the notes dialog.
    entries.push_back(HIS_LOCAL::menuEntry(menu == DialysisRowMenu::patient ? "Enroll" : "Examination", record));
    entries.push_back(HIS_LOCAL::menuEntry("View", notes));
    entries.push_back(HIS_LOCAL::menuEntry("Update", notes));
    entries.push_back(HIS_LOCAL::menuEntry("Cancel", notes));
    if (menu == DialysisRowMenu::session) {
        entries.push_back(HIS_LOCAL::menuEntry("Make_appointment", notes));
        entries.push_back(HIS_LOCAL::menuEntry("Finish for today", notes));
        entries.push_back(HIS_LOCAL::menuEntry("Discharge", notes));
    }
    return entries;
}

// Makes an action column with an empty key and title, left out of the search. The colour is given
// as a member pointer into the theme tokens and not as a fixed colour, so the button is told which
// role to use.
AppTableColumnMeta dialysisIconColumn(uint glyph, QColor theme::Tokens::* role, int glyphSize, TableRowCallback onTap) {
    AppTableColumnMeta column = readOnlyColumn("", "", EnumTableColumnType::action, 40);
    column.disableSearch = true;
    // The builder keeps its own copy of the look and the callback, since it runs for rows long
    // after this function has returned.
    column.cellBuilder = [glyph, role, glyphSize, onTap = std::move(onTap)](const TableRow& row) -> QObject* {
        AppIconButton::Options look;
        look.colorRole = role;
        look.width = 30;
        look.height = 30;
        look.iconSize = glyphSize;
        // Each button copies the callback and its row, so a press does not depend on the builder's
        // arguments. With an empty callback the press does nothing. The button is returned without
        // a parent, so whoever calls the builder has to take it over.
        auto* button = new AppIconButton(glyph, [onTap, row] { if (onTap) onTap(row); }, look);
        button->setObjectName(QStringLiteral("dialysisRowButton"));
        return button;
    };
    return column;
}

// Shows the message and finishes when its modal does. If a surface is given as under, confirming
// closes that one too; with null only the message closes.
QCoro::Task<void> showDialysisNotRecorded(QWidget* parent, ModalSurface* under) {
    // Guarded, because the surface below may be destroyed while the message is still open.
    QPointer<ModalSurface> below(under);
    CustomSmallPopUp::Options o;
    o.title = translate("Not_recorded");
    o.content = HIS_LOCAL::notRecordedText();
    o.buttonLayout = 1;
    o.firstText = QStringLiteral("Ok");
    // The message leaves first and the surface below it second, so the upper one is never left
    // standing over a closed one.
    o.onConfirm = [below](ModalSurface& popup) {
        popup.leave();
        if (below) below->leave();
    };
    auto* popup = new CustomSmallPopUp(parent, std::move(o));
    popup->setObjectName(QStringLiteral("dialysisNotRecorded"));
    co_await showModal(popup);
}

// Opens a dialog with a four-line text field. The text that is typed there is not read by the
// submit action.
QCoro::Task<void> showDialysisNotes(QWidget* parent) {
    AppInputField::Options field;
    field.hintText = QStringLiteral("This is notes");
    field.maxLines = 4;
    auto* input = new AppInputField(std::move(field));
    input->setObjectName(QStringLiteral("dialysisNotesInput"));
    AppAlertDialog::Options o;
    o.title = QStringLiteral("Create notes");
    o.content = input;
    o.width = 400;
    o.height = 100;
    o.submitText = QStringLiteral("Apply");
    // The dialog is passed twice: as parent, so it must stay open while the message shows, and as
    // the surface to close after confirming. The card popups instead leave first and show the
    // message over their parent. The lambda captures nothing and does not touch the dialog after
    // the wait.
    o.submitAction = [](ModalSurface& dialog) -> QCoro::Task<void> { co_await showDialysisNotRecorded(&dialog, &dialog); };
    auto* dialog = new AppAlertDialog(parent, std::move(o));
    dialog->setObjectName(QStringLiteral("dialysisNotesDialog"));
    co_await showModal(dialog);
}

// Fills the meta in full, then builds the grid from it. No fetch source is set.
DialysisPatientTable::DialysisPatientTable(QWidget* parent) : QWidget(parent), meta_(std::make_shared<AppTableMeta>()) {
    setObjectName(QStringLiteral("dialysisPatientTable"));
    using R = DialysisPatientModel;
    using K = EnumTableColumnType;
    HIS_LOCAL::basicList(*meta_);
    meta_->tableKey = "dialysis_patient_table";
    meta_->editable = false;
    // The date of birth is a string column, while the start and end dates use the date type. End
    // date comes before start date, with ids 12 and 13.
    meta_->columns = {
        {0, recordColumn<R>("id", "#", &R::id)},
        {1, recordColumn<R>("nationalID", "National_ID", &R::nationalID, K::string, 200)},
        {2, recordColumn<R>("lastName", "Last_name", &R::lastName, K::string, 200)},
        {3, recordColumn<R>("firstName", "First_name", &R::firstName)},
        {4, recordColumn<R>("dateOfBirth", "dateOfBirth", &R::dateOfBirth, K::string, 200)},
        {5, recordColumn<R>("age", "Age", &R::age, K::string, 50)},
        {6, recordColumn<R>("gender", "Gender", &R::gender, K::string, 80)},
        {7, recordColumn<R>("healthID", "healthID", &R::healthID)},
        {8, recordColumn<R>("diagnosis", "Diagnosis", &R::diagnosis)},
        {9, recordColumn<R>("doctorName", "Doctor", &R::doctorName)},
        {10, recordColumn<R>("service", "Service", &R::service)},
        {11, recordColumn<R>("episodeOfCareStatus", "Episode", &R::episodeOfCareStatus)},
        {12, recordColumn<R>("endDate", "endDate", &R::endDate, K::date)},
        {13, recordColumn<R>("startDate", "startDate", &R::startDate, K::date)},
        {14, dialysisIconColumn(dialysis_glyph::kView, &theme::Tokens::primaryTone, HIS_LOCAL::kListGlyph)},
        {15, dialysisIconColumn(dialysis_glyph::kDelete, &theme::Tokens::danger, HIS_LOCAL::kListGlyph)},
        {16, dialysisIconColumn(dialysis_glyph::kMore, &theme::Tokens::primaryTone, HIS_LOCAL::kListGlyph)},
    };
    // The meta is shared through a shared_ptr and can outlive the widget, so the menu callback
    // must not hold a bare this.
    QPointer<DialysisPatientTable> self(this);
    // The menu is built when it is asked for; once the widget is gone the list is empty.
    meta_->rowActions = [self](const TableRow&) {
        return self ? dialysisRowActions(DialysisRowMenu::patient, self) : std::vector<AppTableCellActionMeta>{};
    };
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addSpacing(8);
    table_ = new AppTable(meta_, AppTable::Options{}, this);
    table_->setObjectName(QStringLiteral("dialysisPatientGrid"));
    column->addWidget(table_, 1);
}

// Built like the patient table, with its own key and columns and the longer session menu. It does
// not set the editable flag.
DialysisSessionTable::DialysisSessionTable(QWidget* parent) : QWidget(parent), meta_(std::make_shared<AppTableMeta>()) {
    setObjectName(QStringLiteral("dialysisSessionTable"));
    using R = DialysisSessionModel;
    using K = EnumTableColumnType;
    HIS_LOCAL::basicList(*meta_);
    meta_->tableKey = "dialysis_session_table";
    // The ids do not follow the list order: the patient ID column has id 4 but stands before 2 and
    // 3. Keep each id with its column when moving entries.
    meta_->columns = {
        {0, recordColumn<R>("id", "#", &R::id)},
        {1, recordColumn<R>("date", "Date", &R::date, K::date)},
        {4, recordColumn<R>("patientID", "Patient ID", &R::patientID, K::string, 200)},
        {2, recordColumn<R>("lastName", "Last_name", &R::lastName, K::string, 200)},
        {3, recordColumn<R>("firstName", "First_name", &R::firstName)},
        {5, recordColumn<R>("age", "Age", &R::age, K::string, 50)},
        {6, recordColumn<R>("gender", "Gender", &R::gender, K::string, 80)},
        {7, recordColumn<R>("department", "Department", &R::department)},
        {8, recordColumn<R>("dialysisType", "Dialysis Type", &R::dialysisType)},
        {9, recordColumn<R>("notes", "Note", &R::notes)},
        {10, dialysisIconColumn(dialysis_glyph::kView, &theme::Tokens::primaryTone, HIS_LOCAL::kListGlyph)},
        {11, dialysisIconColumn(dialysis_glyph::kDelete, &theme::Tokens::danger, HIS_LOCAL::kListGlyph)},
        {12, dialysisIconColumn(dialysis_glyph::kMore, &theme::Tokens::primaryTone, HIS_LOCAL::kListGlyph)},
    };
    QPointer<DialysisSessionTable> self(this);
    // Same guard as in the patient table, but with the session menu and its seven entries.
    meta_->rowActions = [self](const TableRow&) {
        return self ? dialysisRowActions(DialysisRowMenu::session, self) : std::vector<AppTableCellActionMeta>{};
    };
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    table_ = new AppTable(meta_, AppTable::Options{}, this);
    table_->setObjectName(QStringLiteral("dialysisSessionGrid"));
    column->addWidget(table_, 1);
}

} // namespace his

#include "moc_dialysis_tables.cpp"
