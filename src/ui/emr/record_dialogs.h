#pragma once

// The record's small dialogs over their holders: the indication dialog, the episode form and the
// order history (the record print is emr_print_dialog.h).

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QWidget>

#include "core/app/form/form_values.h"
#include "core/base/date_time.h"
#include "core/directory/registry_records.h"
#include "core/emr/episode_list_state.h"
#include "core/app/table/table_meta.h"
#include "core/lookup/zaalt_state.h"
#include "ui/common/divav_eduv_alert_dialog.h"
#include "ui/common/pop_ups.h"

class QLabel;
class QListWidget;
class QVBoxLayout;

namespace his {

class AppForm;
class AppSolidButton;
class AppTable;
class SimpleProfileCard;
class DialogRegistry;
class OrderHistoryState;
struct Appointment;

// "Заалт үүсгэх": a health-service type searched as typed, beside it its sub-types once a type is
// chosen, and a description. Save needs both choices and stays open without them; Cancel and the
// close icon answer nothing.
class EmrZaaltDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    EmrZaaltDialog(QWidget* parent, std::optional<std::string> descriptions);

    // The answer on Save; nothing when closed otherwise.
    static QCoro::Task<std::optional<ZaaltAnswer>> ask(QWidget* parent, std::optional<std::string> descriptions);

    ZaaltState& state() const { return *state_; }
    QWidget* subTypeSlot() const { return subTypeSlot_; }
    void save();

private:
    void renderSubTypes();

    ZaaltState* state_;
    QWidget* subTypeSlot_;
    std::vector<DropdownItem> shownSubTypes_;
    std::optional<std::string> shownSubType_;
    std::shared_ptr<std::optional<ZaaltAnswer>> answer_ = std::make_shared<std::optional<ZaaltAnswer>>();
};

// The new episode's form: title, planned start (now) and end, outcome and comment. "Create_episode"
// sends it and closes with the new episode; the close cross answers nothing.
class EpisodeCreateDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    EpisodeCreateDialog(QWidget* parent, EpisodeCreateInputs inputs, LoggedPractitioner logged = {});

    // Opens the dialog and waits; `afterClose` runs once whatever the outcome (the list's refresh).
    static QCoro::Task<std::optional<Episode>> open(QWidget* parent, EpisodeCreateInputs inputs,
                                                    std::function<void()> afterClose);

    const EpisodeCreateInputs& inputs() const { return state_->inputs(); }
    EpisodeCreateState& state() const { return *state_; }
    const FormValues& values() const { return values_; }
    AppForm* form() const { return form_; }

private:
    EpisodeCreateState* state_;
    FormValues values_;
    AppForm* form_;
    // The episode the dialog closed with; shared with the one who waits for it.
    std::shared_ptr<std::optional<Episode>> result_ = std::make_shared<std::optional<Episode>>();
};

// "Order history": the patient's card over the appointments, sixteen a page, newest first. A row
// tap chooses it, the chosen row again clears the choice; "Continue", shown only while one is
// chosen, hands it on and leaves the dialog open. Sized by the covered window: 400 narrower and
// 180 lower, the table 250 lower.
class DialogOrderHistory : public AppAlertDialog {
    Q_OBJECT
public:
    static constexpr const char* kTitle = "Order history";  // shown as written
    static constexpr const char* kTableKey = "emr_dialog_order_history_table";
    static constexpr int kRowHeight = 51;
    static constexpr int kWidthMargin = 400;
    static constexpr int kHeightMargin = 180;
    static constexpr int kTableMargin = 250;

    DialogOrderHistory(QWidget* parent, std::string patientId, std::function<void(const Appointment&)> onContinue);

    OrderHistoryState& state() const { return *state_; }
    SimpleProfileCard* card() const { return card_; }
    AppTable* table() const { return table_; }
    QAbstractButton* continueButton() const { return submitButton(); }

    static TableColumns columns();

protected:
    void hostResized(const QSize& size) override;

private:
    static AppAlertDialog::Options frame(DialogOrderHistory* self);
    void render();

    OrderHistoryState* state_;
    SimpleProfileCard* card_;
    AppTable* table_;
};

// Offers the order history, the health summary and the indication dialog by name.
void registerRecordDialogs(DialogRegistry& dialogs);

} // namespace his
