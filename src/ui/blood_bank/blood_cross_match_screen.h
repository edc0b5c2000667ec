#pragma once

// The cross-match list ("/cross-match"): the blood orders in one card, ten a page from the
// server, with their cross-match status. A row's menu shows or edits the order in the
// cross-match form, or cancels it with a reason. There is no create: a cross-match works on an
// order that exists.

#include <memory>
#include <optional>

#include <QCoroTask>
#include <QWidget>

#include "core/blood_bank/blood_cross_match.h"
#include "core/blood_bank/blood_order.h"
#include "core/store/app_enums.h"

namespace his {

class AppCard;
class AppTable;
struct AppTableMeta;

class BloodCrossMatchScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kPath = "/cross-match";

    explicit BloodCrossMatchScreen(QWidget* parent = nullptr);
    ~BloodCrossMatchScreen() override;

    BloodCrossMatchProvider& provider() { return provider_; }
    AppTable* table() const { return table_; }

    // The rows' actions.
    QCoro::Task<void> open(BloodOrder order, DialogType mode);
    QCoro::Task<void> cancel(BloodOrder order);

private:
    std::shared_ptr<AppTableMeta> tableMeta();

    BloodCrossMatchProvider provider_;
    std::shared_ptr<AppTableMeta> meta_;
    AppCard* card_ = nullptr;
    AppTable* table_ = nullptr;
};

} // namespace his
