#pragma once

// The working page of one surgery under way: the patient card, the action row with the buttons
// its state allows and the running counters, the plan in view mode, and the four recorded times,
// each correctable once recorded. Every step goes through the list's holder, which changes the
// shared surgery; the page draws itself again from it. OtTimeInputDialog asks for one date-time.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include "core/base/date_time.h"
#include "core/theatre/ot_surgery_list_provider.h"
#include "core/theatre/surgery_details_steps.h"
#include "ui/common/divav_eduv_alert_dialog.h"

class QHBoxLayout;
class QLabel;

namespace his {

class AppCounter;
class AppDateTimePicker;
class AppFullDatePicker;

class OtTimeInputDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    using OnSave = std::function<void(DateTime)>;
    // The title is a translation key; without an initial value the dialog starts at now.
    OtTimeInputDialog(QWidget* parent, const QString& title, std::optional<DateTime> initial, OnSave onSave);

    AppDateTimePicker* picker() const { return picker_; }
    const DateTime& choice() const { return choice_; }
    void setChoice(DateTime choice);
    // Closes, then hands the choice on.
    void save();

private:
    AppDateTimePicker* picker_ = nullptr;
    DateTime choice_;
    OnSave onSave_;
};

class OtSurgeryDetailsScreen : public QWidget {
    Q_OBJECT
public:
    OtSurgeryDetailsScreen(std::shared_ptr<Surgery> surgery, OTSurgeryListProvider& holder, QWidget* parent = nullptr);

    const std::shared_ptr<Surgery>& surgery() const { return surgery_; }
    // The button of an action now shown, or null.
    QWidget* actionButton(SurgeryDetailsAction action) const;
    AppCounter* surgeryCounter() const { return surgeryCounter_; }
    AppCounter* anesthesiaCounter() const { return anesthesiaCounter_; }
    // The correction picker of "actualStart", "actualEnd", "anesthesiaStart" or "anesthesiaEnd".
    AppFullDatePicker* timePicker(const std::string& kind) const;

    // A time button: the time dialog, then the step with the chosen time.
    QCoro::Task<void> enterTime(SurgeryTimeEntry entry);
    // The step of an entry with its time; an end before its start is refused here.
    QCoro::Task<void> saveTime(SurgeryTimeEntry entry, DateTime at);
    // A picker changed: asks, then corrects the recorded time.
    QCoro::Task<void> correctTime(std::string kind, std::optional<DateTime> value);
    QCoro::Task<void> changePlan();
    QCoro::Task<void> showHistory();

private:
    void buildTimes(QWidget* card);
    void render();
    void renderActions();
    void renderTimes();

    std::shared_ptr<Surgery> surgery_;
    QPointer<OTSurgeryListProvider> holder_;
    QWidget* actionRow_ = nullptr;
    QHBoxLayout* actionLayout_ = nullptr;
    std::map<SurgeryDetailsAction, QWidget*> buttons_;
    AppCounter* surgeryCounter_ = nullptr;
    AppCounter* anesthesiaCounter_ = nullptr;
    std::map<std::string, AppFullDatePicker*, std::less<>> pickers_;
};

} // namespace his
