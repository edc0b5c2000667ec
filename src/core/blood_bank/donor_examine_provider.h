#pragma once

// The examination list's state: the grid of examinations paged by the server (its header search
// goes to the server), the edit and deletion of an examination and the donation recorded from
// one, which then moves the donor to "DONATED". Failures show the server's message in an error
// toast and change nothing; a change that succeeded asks the grid to load again.

#include <memory>
#include <set>
#include <string>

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

class DonorExamineProvider : public QObject {
    Q_OBJECT
public:
    static constexpr int kRowsPerPage = 10;
    static constexpr int kRowHeight = 34;
    static constexpr const char* kTableKey = "blood_examine_list";

    explicit DonorExamineProvider(QObject* parent = nullptr);

    // The thirteen columns over the examination page source, ten rows a page from the server,
    // the header search on; no row actions (the screen adds them).
    std::shared_ptr<AppTableMeta> gridMeta();
    static QCoro::Task<ResponseHelper<ListResponse<BloodDonorExamination>>> examinationPage(BaseFilter filter);
    void getExamines() { emit reloadRequested(); }

    // A donation may follow a stored examination that is not cancelled, whose donor carries a
    // patient id and has not donated, and from which no donation was recorded here.
    bool offersDonation(const BloodDonorExamination& examination) const;

    // True once stored, after which the grid loads again.
    QCoro::Task<bool> updateExamination(QString id, BloodDonorExamination examination);
    QCoro::Task<bool> deleteExamine(QString id, QString reason);
    // Stores the donation as "REGISTERED", then moves the examination's donor to "DONATED" (a
    // failure of that step shows its message). True once the donation was stored.
    QCoro::Task<bool> createDonation(CreateBodyBloodDonation body, BloodDonorExamination examination);

signals:
    void changed();
    void reloadRequested();

private:
    std::set<std::string> donated_;  // examinations a donation was recorded from
    LoadSlot update_{this};
    LoadSlot delete_{this};
    LoadSlot donate_{this};
};

} // namespace his
