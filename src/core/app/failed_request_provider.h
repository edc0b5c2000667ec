#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/net/failed_request.h"
#include "core/net/load_slot.h"

namespace his {

// What the failed-request list needs of its screen.
class FailedRequestView {
public:
    virtual ~FailedRequestView() = default;
    // The yes/no question (a translation key) before a deletion; nothing when it closed without
    // an answer.
    virtual QCoro::Task<std::optional<bool>> confirmDelete(QString messageKey) = 0;
};

// The writes waiting in the offline queue, by kind, and the user's resends and deletions.
// Entries of the box that do not read as a request are listed apart, so they can be deleted
// without hiding the rest. Owned by its screen; every change notifies.
class FailedRequestProvider : public QObject {
    Q_OBJECT
public:
    struct Group {
        RequestType type;
        std::vector<FailedRequest> requests;
    };
    // A box entry that does not read as a request: its key (empty when it has none) and a
    // short text of what is stored.
    struct Unreadable {
        std::string id;
        std::string text;
    };

    // Reads the queue at once.
    explicit FailedRequestProvider(FailedRequestView* view, QObject* parent = nullptr);

    // In the order in which each kind's first (oldest) request was read.
    const std::vector<Group>& groups() const { return groups_; }
    const std::vector<Unreadable>& unreadable() const { return unreadable_; }
    bool isResending(const std::string& id) const { return resending_.count(id) > 0; }

    // Reads the "failedRequests" box again.
    void getFailedRequest();
    // Sends the stored request again, with its own method, to its path and query below the
    // configured server. It leaves the list and the box only once the server accepted it; a
    // press while the same request is being sent does nothing. True when it was accepted.
    QCoro::Task<bool> retryRequest(std::string id);
    // Asks, then deletes the request (or the unreadable entry) from the list and the box.
    QCoro::Task<bool> removeRequest(std::string id);
    // After a stored registration was opened in the registration form: it leaves the list when
    // it is no longer in the box (the form registered it), else the list shows what the box holds
    // (the form's registration, kept again over it when it failed offline). Notifies only when
    // the list changed.
    void reread(const std::string& id);

    // The request's body as the registration form starts from: without the keys the form
    // builds itself (names, addresses, contacts).
    static Json registrationDraft(const FailedRequest& request);

signals:
    void changed();

private:
    const FailedRequest* find(const std::string& id) const;
    bool drop(const std::string& id);

    FailedRequestView* view_;
    std::vector<Group> groups_;
    std::vector<Unreadable> unreadable_;
    std::set<std::string> resending_;
    LoadSlot resend_{this};
};

} // namespace his
