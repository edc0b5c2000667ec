#pragma once

// How a day-service stay ended: the outcome, and by outcome the drawing board, the patient's
// contacts with their dial buttons, or the patient's statement refusing health care. And the
// end-of-day check: the vital signs and the criteria for sending the patient home today.

#include <functional>
#include <vector>

#include <QCoroTask>

#include "core/day_service/day_service_finish_provider.h"
#include "ui/common/divav_eduv_alert_dialog.h"

class QLabel;

namespace his {

class AppCheckTile;
class AppDropdown;
class AppInputField;
class AppPainter;
class AppSolidButton;
class DialogRegistry;
class InfoCard;
class SignatureInput;

class DayServiceFinishDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    DayServiceFinishDialog(QWidget* parent, Patient patient, std::function<void()> onSaved);

    DayServiceFinishProvider& provider() { return provider_; }
    AppDropdown* outcome() const { return outcome_; }
    QWidget* contacts() const { return contacts_; }
    AppInputField* description() const { return description_; }
    QWidget* refusal() const { return refusal_; }
    AppPainter* board() const { return board_; }
    const std::vector<SignatureInput*>& signatures() const { return signatures_; }
    QLabel* statement() const { return statement_; }
    // Dials a contact's phone; a refusal is shown as an error toast.
    void call(const QString& phone);
    // Save: writes the drawing ("finished") and waits for it; a failed write is shown and the
    // dialog stays. Otherwise runs the callback, closes and says what was kept.
    QCoro::Task<void> save();

    static QCoro::Task<std::optional<bool>> open(QWidget* parent, Patient patient, std::function<void()> onSaved = {});

private:
    QWidget* buildContacts(QWidget* parent);
    QWidget* buildRefusal(QWidget* parent);
    QWidget* signatureRow(const QString& label, const QString& name, QWidget* parent);
    void render();

    DayServiceFinishProvider provider_;
    std::function<void()> onSaved_;
    AppDropdown* outcome_ = nullptr;
    QWidget* contacts_ = nullptr;
    AppInputField* description_ = nullptr;
    QWidget* refusal_ = nullptr;
    QLabel* statement_ = nullptr;
    std::vector<AppCheckTile*> acknowledgementTicks_;
    std::vector<AppCheckTile*> reasonTicks_;
    AppInputField* otherReason_ = nullptr;
    std::vector<SignatureInput*> signatures_;
    AppPainter* board_ = nullptr;
    AppSolidButton* saveButton_ = nullptr;
    bool saving_ = false;
};

class DayServiceFinishTodayDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    DayServiceFinishTodayDialog(QWidget* parent, std::function<void()> onSaved);

    DayServiceFinishTodayProvider& provider() { return provider_; }
    // "Check_all" first, then the five criteria.
    const std::vector<AppCheckTile*>& checkRows() const { return rows_; }
    const std::vector<InfoCard*>& vitalCards() const { return vitals_; }
    AppPainter* board() const { return board_; }
    void save();

    static QCoro::Task<std::optional<bool>> open(QWidget* parent, std::function<void()> onSaved = {});

private:
    void render();

    DayServiceFinishTodayProvider provider_;
    std::function<void()> onSaved_;
    std::vector<AppCheckTile*> rows_;
    std::vector<InfoCard*> vitals_;
    AppPainter* board_ = nullptr;
};

// The two dialogs by name, for the screens of other areas.
void registerDayServiceFinishDialogs(DialogRegistry& dialogs);

} // namespace his
