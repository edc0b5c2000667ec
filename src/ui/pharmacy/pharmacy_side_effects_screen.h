#pragma once

// The adverse drug reaction reports ("/pharmacy-side-effect"): the title, "New" opening the
// national report sheet, and the table of reports, which stays empty while the server offers no
// search of saved reports.

#include <QWidget>

#include <QCoroTask>

namespace his {

class AppSolidButton;
class AppTable;

class PharmacySideEffectsScreen : public QWidget {
    Q_OBJECT
public:
    explicit PharmacySideEffectsScreen(QWidget* parent = nullptr);

    AppSolidButton* newButton() const { return new_; }
    AppTable* table() const { return table_; }
    // Opens the report sheet; its answer changes nothing here.
    QCoro::Task<void> showNewReport();

private:
    AppSolidButton* new_ = nullptr;
    AppTable* table_ = nullptr;
};

} // namespace his
