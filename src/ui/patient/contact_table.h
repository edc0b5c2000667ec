#pragma once

// The patient's contact section: the title and the fixed table of phone contacts with the add
// pop-up ("Clear" empties it, "Save" checks the number), editing in place and deleting; in the
// registration a mark column, hidden for the numbers of fixed prefixes.

#include <vector>

#include <QCoroTask>
#include <QWidget>

#include "core/patient/contact_table_state.h"
#include "ui/common/json_form/form_description.h"

class QVBoxLayout;

namespace his {

class EMRPopUp;
class FixedTable;

class ContactTable : public QWidget {
    Q_OBJECT
public:
    ContactTable(std::vector<PersonContact> contacts, bool markSwitch, QWidget* parent = nullptr);

    ContactTableState& state() { return state_; }
    const FormDescriptions& descriptions() const { return descriptions_; }
    // Raised by "Clear": the add form is made again, empty.
    int formCounter() const { return formCounter_; }
    FixedTable* table() const { return table_; }
    QCoro::Task<void> onAdd();

protected:
    // Cell widths follow the window the table is shown in.
    void showEvent(QShowEvent* event) override;

signals:
    void rowsChanged(const std::vector<PersonContact>& rows);

private:
    void clear(EMRPopUp& popup);
    void save(EMRPopUp& popup);
    void render();
    std::vector<std::function<QWidget*(const int&)>> cellBuilders();

    ContactTableState state_;
    FormDescriptions descriptions_;
    int formCounter_ = 0;
    QVBoxLayout* layout_;
    QWidget* content_ = nullptr;
    FixedTable* table_ = nullptr;
};

} // namespace his
