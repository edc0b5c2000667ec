#pragma once

// The dialysis list tables (patients and sessions), their row menus and the notes dialog the
// menus open. The server keeps no dialysis records yet: the tables stay empty, and a note is
// not kept (the dialog says so rather than claiming it was saved).

#include <memory>
#include <vector>

#include <QColor>
#include <QCoroTask>
#include <QWidget>

#include "core/app/table/table_meta.h"
#include "ui/common/app_glyph.h"
#include "ui/theme/theme.h"

namespace his {

class AppTable;
class ModalSurface;

// The glyphs of the dialysis tables' buttons and menu entries (the icon font's code points).
namespace dialysis_glyph {
inline constexpr uint kMenuEntry = Glyph::consultation;  // 0xEAFC
inline constexpr uint kView = Glyph::viewRow;             // 0xEAC5
inline constexpr uint kCalendar = Glyph::clear;           // 0xEA30
inline constexpr uint kAdd = Glyph::personAdd;            // 0xE806
inline constexpr uint kDelete = Glyph::bacteria;          // 0xEA79
inline constexpr uint kMore = Glyph::moreRow;             // 0xEAF9
inline constexpr uint kEdit = Glyph::editOrder;           // 0xEAC2
inline constexpr uint kNew = Glyph::addEntry;             // 0xE807
} // namespace dialysis_glyph

enum class DialysisRowMenu { patient, session };

// The row menu of the patient table ("Enroll", "View", "Update", "Cancel") or of the session
// table ("Examination", "View", "Update", "Cancel", "Make_appointment", "Finish for today",
// "Discharge"), each entry with the menu glyph. "Enroll" and "Examination" open the visit's
// record without a patient, which the popup factory answers with "Not_found_visit"; the others
// open the notes dialog over `context`.
std::vector<AppTableCellActionMeta> dialysisRowActions(DialysisRowMenu menu, QWidget* context);

// An action column 40 wide holding one 30 by 30 button with the glyph in the theme's colour of
// `role`; the button calls `onTap` with its row (nothing when empty).
AppTableColumnMeta dialysisIconColumn(uint glyph, QColor theme::Tokens::* role, int glyphSize,
                                      TableRowCallback onTap = {});

// "Create notes": one text of up to four lines, "Apply" and the close icon. "Apply" shows, over
// the dialog, that nothing was recorded; its "Ok" closes both. The text is not kept.
QCoro::Task<void> showDialysisNotes(QWidget* parent);

// The popup that says nothing was recorded; its "Ok" closes it and then `under` (when given).
QCoro::Task<void> showDialysisNotRecorded(QWidget* parent, ModalSurface* under = nullptr);

// The patients under dialysis: 17 columns (ids 0 to 16), the end date before the start date,
// three inert buttons, the row menu, settings key "dialysis_patient_table". No rows.
class DialysisPatientTable : public QWidget {
    Q_OBJECT
public:
    explicit DialysisPatientTable(QWidget* parent = nullptr);
    AppTable* table() const { return table_; }
    const std::shared_ptr<AppTableMeta>& meta() const { return meta_; }

private:
    std::shared_ptr<AppTableMeta> meta_;
    AppTable* table_;
};

// The dialysis sessions: 13 columns (ids 0, 1, 4, 2, 3, 5 to 12), three inert buttons, the row
// menu, settings key "dialysis_session_table". No rows.
class DialysisSessionTable : public QWidget {
    Q_OBJECT
public:
    explicit DialysisSessionTable(QWidget* parent = nullptr);
    AppTable* table() const { return table_; }
    const std::shared_ptr<AppTableMeta>& meta() const { return meta_; }

private:
    std::shared_ptr<AppTableMeta> meta_;
    AppTable* table_;
};

} // namespace his
