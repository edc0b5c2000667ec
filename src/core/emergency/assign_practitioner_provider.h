#pragma once

// The rows of the practitioner assignment dialog: each row a role and a practitioner of that
// role, the practitioner choosable once the row has a role.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/base/keyed_rows.h"
#include "core/base/value_label_items.h"

namespace his {

// One pair the user made: the role and, when chosen, the practitioner's id.
struct PractitionerAssignment {
    std::string role;
    std::optional<std::string> practitionerId;
    bool operator==(const PractitionerAssignment&) const = default;
};

class AssignPractitionerProvider : public QObject {
    Q_OBJECT
public:
    // The field ids of a row's values.
    static constexpr int roleField = 0;
    static constexpr int practitionerField = 1;

    struct Row {
        int key = 0;                      // stays with the row while others come and go
        std::map<int, QString> values;    // field id to value
        bool practitionerEnabled = false;  // once the row has a role
        QString initialRole;               // what the row's fields show when added
        QString initialPractitioner;
    };

    // Starts with one empty row.
    explicit AssignPractitionerProvider(QObject* parent = nullptr);

    const std::vector<Row>& rows() const { return rows_.rows(); }
    // The position of the row with the key; -1 when it is gone.
    int indexOf(int key) const { return rows_.indexOf(key); }
    // The role chosen in a row; none without one.
    std::optional<QString> roleOf(int row) const;

    void onAddMorePractitioner(QString initialRole = {}, QString initialPractitioner = {});
    // Stores a row's values; a role makes the row's practitioner choosable.
    void onUpdatePractitioner(int row, std::map<int, QString> values);
    void removePractitioner(int row);
    // Roles like the text (15 at most); label and value the role text. Empty on failure.
    static QCoro::Task<std::vector<AutocompleteItem>> searchPractitionerRole(QString query);
    // Practitioners having the row's role whose first name is like the text (15 at most); label
    // the full name, value the id. Empty on failure. The row's role is read at the call.
    QCoro::Task<std::vector<AutocompleteItem>> searchPractitioner(QString query, int row) const;
    // False, after the error popup "Please_select_practitioner", without a row or without a
    // role in the first row.
    bool validate();
    // The rows that hold a role, in order.
    std::vector<PractitionerAssignment> assignments() const;

signals:
    void changed();

private:
    KeyedRows<Row> rows_;
};

} // namespace his
