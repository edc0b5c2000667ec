#pragma once

// A statistical report of the preventive programmes as its paper form: the dialog titled with the
// report's name (the form's Mongolian title, through the translator), as wide as the window, holding the report's grid of headings over no rows. A name
// that is none of the reports shows the title alone.

#include <QCoroTask>
#include <QString>

#include "ui/common/divav_eduv_alert_dialog.h"

namespace his {

class AppTable;
class DialogRegistry;

class PreventiveReportDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    PreventiveReportDialog(QWidget* parent, const QString& name);

    const QString& name() const { return name_; }
    // The report's grid; null for a name that is no report.
    AppTable* table() const { return table_; }

private:
    QString name_;
    AppTable* table_ = nullptr;
};

// Opens the report of that name over `parent`; ends when it closes.
QCoro::Task<void> showReportDialog(QWidget* parent, QString name);

// The report dialog by name, for the report buttons: {"name": the report's title}.
void registerPreventiveReportDialog(DialogRegistry& dialogs);

} // namespace his
