#pragma once

// The nurse block of the record header: the visit's nurse as a button's label, and while editing
// the nurse chosen in the search field, saved onto the visit.

#include <optional>
#include <string>

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include "core/directory/practitioner.h"
#include "core/net/load_slot.h"

namespace his {

class EmrProvider;

class EmrNurseInfoState : public QObject {
    Q_OBJECT
public:
    explicit EmrNurseInfoState(EmrProvider& record, QObject* parent = nullptr);

    bool editing() const { return editing_; }
    // The nurse chosen in the search field since editing began.
    const std::optional<std::string>& nurseId() const { return nurseId_; }
    // The visit's nurse, for the hover card; nothing without one.
    std::optional<Practitioner> nurse() const;
    // The nurse's full name; "" without one.
    QString nurseName() const;
    // "Assign_nurse" without a nurse, else "Assigned_nurse: <full name>", translated.
    QString label() const;

    // Opens the search field; nothing is chosen yet.
    void startEditing();
    // The close icon: back to the label, the visit's nurse kept.
    void closeEditing();
    // A suggestion's value (the practitioner's JSON text): its "id" is the chosen nurse.
    void onChangeNurse(const QString& value);
    // Sends the visit's id and the chosen nurse (none chosen: none sent). Success: the record
    // takes the answered visit and editing ends. Failure: the server's message or "Error",
    // editing stays. Never throws.
    QCoro::Task<bool> saveNurse();

signals:
    void changed();

private:
    QPointer<EmrProvider> record_;
    bool editing_ = false;
    std::optional<std::string> nurseId_;
    LoadSlot saveSlot_{this};
};

} // namespace his
