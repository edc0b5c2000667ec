#pragma once

// The examination list ("/blood-examine"): the examinations in one card, ten a page from the
// server, the header search sent to the server. A row's menu records the donation that follows
// the examination, opens the examination to edit it, or deletes it with a reason.

#include <memory>

#include <QCoroTask>
#include <QWidget>

#include "core/blood_bank/donor_examine_provider.h"
#include "core/blood_bank/donor_records.h"

namespace his {

class AppCard;
class AppTable;
struct AppTableMeta;

class DonorExamineListScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kPath = "/blood-examine";

    explicit DonorExamineListScreen(QWidget* parent = nullptr);
    ~DonorExamineListScreen() override;

    DonorExamineProvider& provider() { return provider_; }
    AppTable* table() const { return table_; }

    // The row actions.
    QCoro::Task<void> donate(BloodDonorExamination examination);
    QCoro::Task<void> showDetails(BloodDonorExamination examination);
    QCoro::Task<void> remove(BloodDonorExamination examination);

private:
    std::shared_ptr<AppTableMeta> tableMeta();

    DonorExamineProvider provider_;
    std::shared_ptr<AppTableMeta> meta_;
    AppCard* card_ = nullptr;
    AppTable* table_ = nullptr;
};

} // namespace his
