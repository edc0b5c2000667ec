#pragma once

// The donation list's state: the grid of donations paged by the server with the bag's barcode,
// the edit of a donation (its status kept) and its deletion with a reason. Failures show the
// server's message in an error toast; a change that succeeded asks the grid to load again.

#include <memory>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/base/base_filter.h"
#include "core/base/list_response.h"
#include "core/blood_bank/blood_bank_bodies.h"
#include "core/blood_bank/donor_records.h"
#include "core/net/load_slot.h"
#include "core/net/response_helper.h"

namespace his {

struct AppTableMeta;

class BloodDonationProvider : public QObject {
    Q_OBJECT
public:
    static constexpr int kRowsPerPage = 10;
    static constexpr int kRowHeight = 34;
    static constexpr const char* kTableKey = "blood_donation_list";

    explicit BloodDonationProvider(QObject* parent = nullptr);

    // The thirteen columns over the donation page source, ten rows a page from the server.
    std::shared_ptr<AppTableMeta> gridMeta();
    static QCoro::Task<ResponseHelper<ListResponse<BloodDonation>>> donationPage(BaseFilter filter);
    void getDonations() { emit reloadRequested(); }

    // View and Edit need the examination the donation follows.
    static bool canOpen(const BloodDonation& donation) { return donation.bloodDonorExamination.has_value(); }

    // Sends the edited donation with the row's status; true once stored.
    QCoro::Task<bool> updateDonation(BloodDonation row, CreateBodyBloodDonation body);
    QCoro::Task<bool> deleteDonation(QString id, QString reason);

signals:
    void reloadRequested();

private:
    LoadSlot update_{this};
    LoadSlot delete_{this};
};

} // namespace his
