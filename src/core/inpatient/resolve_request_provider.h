#pragma once

// The receiving side of ward and doctor transfer requests: the two tabs' searches ("Ward" lists
// the requests into one base type, "Practitioner" every change-of-doctor request), their reload
// keys, the actions each request offers by its status, and the three resolutions: naming the
// receiving doctor of a ward transfer, confirming it into a room with a free bed, and approving a
// change of doctor.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/base/base_filter.h"
#include "core/base/value_label_items.h"
#include "core/directory/practitioner.h"
#include "core/directory/practitioner_bodies.h"
#include "core/directory/registry_records.h"
#include "core/inpatient/inpatient_bodies.h"
#include "core/inpatient/inpatient_records.h"
#include "core/net/load_slot.h"

namespace his {

enum class TransferTab { ward, practitioner };
enum class TransferAction { approve, confirm, cancel };

class ResolveRequestProvider : public QObject {
    Q_OBJECT
public:
    static constexpr int kPageSize = 100;
    static constexpr const char* kIpdPath = "/idp-requests";
    static constexpr const char* kIcuPath = "/icu-request";

    // "IPD" or "ICU"; sets the tabs' filters at once (init).
    explicit ResolveRequestProvider(std::string baseType, QObject* parent = nullptr);

    const std::string& baseType() const { return baseType_; }
    // The route the screen is shown at, whose refresh mark it watches.
    QString routePath() const;
    const BaseFilter& wardFilter() const { return wardFilter_; }
    const BaseFilter& practitionerFilter() const { return practitionerFilter_; }
    const BaseFilter& filterOf(TransferTab tab) const;
    int wardReloadKey() const { return wardReloadKey_; }
    int practitionerReloadKey() const { return practitionerReloadKey_; }

    // Both tabs fetch again with their terms and sorts set anew.
    void init();
    void reloadWard();
    void reloadPractitioner();

    // The actions of a request's row, in their order. The Ward tab: "Approve" while requested,
    // "Confirm" once approved, "Cancel" always; the Practitioner tab: "Approve" and "Cancel"
    // while requested.
    static std::vector<TransferAction> actionsFor(TransferTab tab, const TransferRequest& request);

signals:
    void changed();

private:
    std::string baseType_;
    BaseFilter wardFilter_;
    BaseFilter practitionerFilter_;
    int wardReloadKey_ = 0;
    int practitionerReloadKey_ = 0;
};

// The bodies of the resolutions: the request's id and admission with the chosen doctor or room.
CreateBodyTransferPractitionerApprove practitionerApproveBody(const TransferRequest& request,
                                                              const Practitioner& practitioner);
CreateBodyTransferLocationApprove locationCompleteBody(const TransferRequest& request, const LocationService& room);

// Names the doctor of a request: the receiving doctor of a ward transfer ("Approve_request") or
// the new doctor of a change of doctor ("Transfer_practitioner"). The change of doctor also shows
// the current doctor, read once.
class ResolvePractitionerState : public QObject {
    Q_OBJECT
public:
    enum class Kind { wardApproval, practitionerChange };
    ResolvePractitionerState(TransferRequest request, Kind kind, QObject* parent = nullptr);

    const TransferRequest& request() const { return request_; }
    Kind kind() const { return kind_; }
    const std::optional<Practitioner>& chosen() const { return chosen_; }
    const std::optional<Practitioner>& currentPractitioner() const { return current_; }

    // A suggestion's value, the doctor's JSON; a value that does not read clears the choice.
    void choose(const std::optional<AutocompleteItem>& item);
    // Reads the request's current doctor; nothing is asked when it names none, and a failed read
    // shows no card.
    QCoro::Task<void> getPractitioner();
    // Sends the approval once a doctor is chosen (nothing before). A failure shows the server's
    // message in the error popup and keeps the choice; the ward approval tells "Approved". True
    // on success.
    QCoro::Task<bool> save();

signals:
    void changed();

private:
    TransferRequest request_;
    Kind kind_;
    std::optional<Practitioner> chosen_;
    std::optional<Practitioner> current_;
    LoadSlot read_{this};
};

// Confirms an approved ward transfer into a room of the target ward that has a free bed: the
// ward's rooms, one available-bed search per room (each on its own, the suggestions in the order
// their beds were found), the chosen room and the transfer into it.
class ResolveLocationState : public QObject {
    Q_OBJECT
public:
    explicit ResolveLocationState(TransferRequest request, QObject* parent = nullptr);

    const TransferRequest& request() const { return request_; }
    // Searches the target ward's rooms and, without waiting, each room's first available bed.
    QCoro::Task<void> searchLocation();
    QCoro::Task<void> searchBed(LocationService room);

    // The rooms with a free bed: label the room's name, value its location-service id; only
    // labels that contain the text as typed.
    std::vector<AutocompleteItem> fetchSuggestions(const QString& text) const;
    void onSelectLocation(const std::optional<AutocompleteItem>& item);
    const std::optional<std::string>& chosenRoomId() const { return chosenRoomId_; }
    const std::vector<std::pair<std::string, LocationService>>& rooms() const { return rooms_; }
    const std::vector<std::pair<std::string, Bed>>& freeBeds() const { return freeBeds_; }

    // Sends the transfer into the chosen room (nothing without one). A failure shows the
    // server's message in the error popup. True on success.
    QCoro::Task<bool> save();

signals:
    void changed();

private:
    const LocationService* room(const std::string& id) const;

    TransferRequest request_;
    std::vector<std::pair<std::string, LocationService>> rooms_;  // by location-service id, in reply order
    std::vector<std::pair<std::string, Bed>> freeBeds_;           // by location-service id, in arrival order
    std::optional<std::string> chosenRoomId_;
};

} // namespace his
