#pragma once

// The black-list reasons of a patient: every saved state of the patient that carried a reason,
// in a table, with the time and author of that state; "Add" asks for a new reason and lists the
// history again once it is saved. A press outside closes it.

#include <memory>
#include <string>

#include "ui/common/divav_eduv_alert_dialog.h"

namespace his {

class AppTable;
class BlackListReasonsProvider;
struct AppTableMeta;

class PatientBlackListReasonsDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    PatientBlackListReasonsDialog(QWidget* parent, std::string patientId);

    BlackListReasonsProvider& holder() { return *holder_; }
    AppTable* table() const { return table_; }
    // Asks for a reason and saves it on the patient; a saved reason reloads the list.
    void add();

    // The table's description: date, reason and author.
    static std::shared_ptr<AppTableMeta> tableMeta();

private:
    void render();

    BlackListReasonsProvider* holder_;
    AppTable* table_;
};

} // namespace his
