#pragma once

// The theatre room board's state: the theatres as the server lists them and the room states it
// offers. A state change waits for the server; the caller hears whether it took.

#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/base/value_label_items.h"
#include "core/net/load_slot.h"
#include "core/theatre/theatre_records.h"

namespace his {

class OtRoomStatusProvider : public QObject {
    Q_OBJECT
public:
    // Loads the theatres and the room states at once, in parallel; with load false nothing is sent.
    explicit OtRoomStatusProvider(QObject* parent = nullptr, bool load = true);

    const std::vector<OperationTheatre>& theatres() const { return theatres_; }
    const std::vector<DropdownItem>& statusOptions() const { return statusOptions_; }

    // The 100 newest theatres; a failure or an empty reply changes nothing.
    QCoro::Task<void> searchOtRoom();
    // One option per room state code of the server, in its order.
    QCoro::Task<void> getEnums();
    // Sends the theatre's new state: nothing when it took, else the server's message. The theatre
    // kept here takes the new state only when the server accepted it.
    QCoro::Task<std::optional<QString>> onChangeRoomStatus(std::string theatreId, std::string code);

    // A room state code as its option label: title case per word, translated.
    static QString statusLabel(const std::string& code);

signals:
    void changed();

private:
    std::vector<OperationTheatre> theatres_;
    std::vector<DropdownItem> statusOptions_;
    LoadSlot theatreSearch_{this};
    LoadSlot enumsRead_{this};
};

} // namespace his
