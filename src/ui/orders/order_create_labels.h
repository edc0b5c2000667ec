#pragma once

// The order labels of the record's order table that start a prescription, a care plan or a
// follow-up visit, and the follow-up visit dialog.

#include <functional>
#include <optional>
#include <string>

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include "core/emr/follow_up_state.h"
#include "ui/common/divav_eduv_alert_dialog.h"

class QTabBar;
class QVBoxLayout;

namespace his {

class AppDropdown;
class AppointmentTime;
class AppSolidButton;
class EmrProvider;

// A small clickable label: its text and an icon, a hand pointer, a tap.
class OrderLabel : public QWidget {
    Q_OBJECT
public:
    OrderLabel(const QString& text, uint glyph, QWidget* parent = nullptr);
    virtual QCoro::Task<void> tap() = 0;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// "Create_prescription": the prescription dialog in create mode with the record's kind and the
// surrounding admission.
class PrescriptionOrderCreate : public OrderLabel {
    Q_OBJECT
public:
    PrescriptionOrderCreate(std::function<void()> onSaved, std::string patientId, std::string visitId,
                            QWidget* parent = nullptr);
    QCoro::Task<void> tap() override;

private:
    std::function<void()> onSaved_;
    std::string patientId_;
    std::string visitId_;
};

// "Эмчилгээ төлөвлөх": the care-plan dialog in create mode; without an episode an information
// toast and nothing else.
class CarePlanOrderCreate : public OrderLabel {
    Q_OBJECT
public:
    CarePlanOrderCreate(std::function<void()> onCreated, std::string visitId, std::string patientId,
                        std::function<std::optional<std::string>()> episodeId, QWidget* parent = nullptr);
    QCoro::Task<void> tap() override;

private:
    std::function<void()> onCreated_;
    std::string visitId_;
    std::string patientId_;
    std::function<std::optional<std::string>()> episodeId_;
};

// "Create_follow_up_examination": the follow-up dialog over the record's table and holder.
class CreateFollowUp : public OrderLabel {
    Q_OBJECT
public:
    explicit CreateFollowUp(std::function<void()> onCreated, QWidget* parent = nullptr);
    QCoro::Task<void> tap() override;

private:
    std::function<void()> onCreated_;
};

// "Choose_date_time": the service, the "Location"/"Doctor" tabs and the time picker, made anew
// whenever the tab or the service changes.
class FollowUpDialog : public DivavEduvAlertDialog, public FollowUpView {
    Q_OBJECT
public:
    FollowUpDialog(QWidget* parent, FollowUpState::Inputs inputs);

    FollowUpState& state() { return state_; }
    AppDropdown* serviceDropdown() const { return services_; }
    QTabBar* tabBar() const { return tabs_; }
    AppointmentTime* picker() const;
    AppSolidButton* saveButton() const { return save_; }
    QAbstractButton* cancelButton() const { return cancel_; }

    void closeCreated() override;

private:
    void render();
    void buildPicker();

    FollowUpState state_;
    QPointer<AppDropdown> services_;
    QWidget* serviceBox_ = nullptr;
    QTabBar* tabs_ = nullptr;
    QWidget* pickerBox_ = nullptr;
    QPointer<AppointmentTime> picker_;
    std::optional<std::string> pickerFor_;
    std::string servicesShown_;
    AppSolidButton* save_ = nullptr;
    QAbstractButton* cancel_ = nullptr;
};

} // namespace his
