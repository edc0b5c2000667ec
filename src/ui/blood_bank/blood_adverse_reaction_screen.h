#pragma once

// The transfusion adverse reaction list ("/adverse-reaction-list"): the reactions in one card,
// ten a page from the server, with "Register_reaction" in the card's title row. A row's menu
// shows or edits the reaction in the reaction form, or deletes it with a reason.

#include <memory>
#include <optional>

#include <QCoroTask>
#include <QWidget>

#include "core/blood_bank/blood_adverse.h"
#include "core/blood_bank/blood_adverse_provider.h"
#include "core/store/app_enums.h"

namespace his {

class AppCard;
class AppSolidButton;
class AppTable;
struct AppTableMeta;

class BloodAdverseReactionScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kPath = "/adverse-reaction-list";

    explicit BloodAdverseReactionScreen(QWidget* parent = nullptr);
    ~BloodAdverseReactionScreen() override;

    BloodAdverseReactionProvider& provider() { return provider_; }
    AppTable* table() const { return table_; }
    AppSolidButton* createButton() const { return create_; }

    // The toolbar's and the rows' actions.
    QCoro::Task<void> open(std::optional<BloodAdverse> record, DialogType mode);
    QCoro::Task<void> remove(BloodAdverse record);

private:
    std::shared_ptr<AppTableMeta> tableMeta();

    BloodAdverseReactionProvider provider_;
    std::shared_ptr<AppTableMeta> meta_;
    AppCard* card_ = nullptr;
    AppTable* table_ = nullptr;
    AppSolidButton* create_ = nullptr;
};

} // namespace his
