#pragma once

// The blood donation camps ("/camps"): the camps registered while the screen is open, in one card
// with "Register_camps" beside the title and a notice that the server keeps none of them. A row's
// menu views, edits or deletes its camp; nothing is loaded or sent.

#include <memory>

#include <QCoroTask>
#include <QWidget>

#include "core/blood_bank/blood_camp.h"

class QLabel;

namespace his {

class AppCard;
class AppSolidButton;
class AppTable;
struct AppTableMeta;

class BloodCampsScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kPath = "/camps";

    explicit BloodCampsScreen(QWidget* parent = nullptr);
    ~BloodCampsScreen() override;

    CampsProvider& provider() { return provider_; }
    AppTable* table() const { return table_; }
    AppSolidButton* registerButton() const { return register_; }
    QLabel* notice() const { return notice_; }

    // The button and the row actions.
    QCoro::Task<void> registerCamp();
    QCoro::Task<void> view(CampRow row);
    QCoro::Task<void> edit(CampRow row);
    QCoro::Task<void> remove(CampRow row);

private:
    std::shared_ptr<AppTableMeta> tableMeta();

    CampsProvider provider_;
    std::shared_ptr<AppTableMeta> meta_;
    AppCard* card_ = nullptr;
    AppSolidButton* register_ = nullptr;
    AppTable* table_ = nullptr;
    QLabel* notice_ = nullptr;
};

} // namespace his
