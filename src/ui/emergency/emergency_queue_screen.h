#pragma once

// The emergency department's work list ("/emergency-triage-queue"): the quick registration, one
// tile per open case, and under the list the chosen case's details in four tabs. A patient handed
// over by another screen is booked into the queue with the appointment drawer.

#include <vector>

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include "core/emergency/emergency_patient_list_provider.h"
#include "core/patient/patient.h"

class QPropertyAnimation;
class QScrollArea;
class QTabBar;
class QVBoxLayout;

namespace his {

class AppIconButton;
class AppSolidButton;
class EmergencyDetailsScreen;
class EmergencyPatientListTile;
class HandOverWatcher;

class EmergencyQueueScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kPath = "/emergency-triage-queue";
    // The list's height: the window's less this while no case is chosen, a sixth of it while one is.
    static constexpr int kListHeightLess = 200;
    static constexpr int kAnimationMs = 300;

    explicit EmergencyQueueScreen(QWidget* parent = nullptr);

    EmergencyPatientListProvider& provider() { return provider_; }
    AppSolidButton* quickRegisterButton() const { return quickRegister_; }
    QWidget* busyIndicator() const { return busy_; }
    QScrollArea* list() const { return list_; }
    std::vector<EmergencyPatientListTile*> tiles() const;
    QTabBar* tabBar() const { return tabs_; }
    QWidget* tabRow() const { return tabRow_; }
    QWidget* ticketSpinner() const { return ticketSpinner_; }
    AppIconButton* closeButton() const { return close_; }
    // None until a case is chosen and its ticket has loaded.
    EmergencyDetailsScreen* details() const;
    // The list's height it is heading for.
    int listTargetHeight() const;

    // The quick registration; the queue reloads when it closes with a result.
    QCoro::Task<void> showQuickRegister();
    // The appointment drawer for the first handed-over patient; the queue reloads after a booking.
    QCoro::Task<void> showCreateAppointment(std::vector<Patient> patients);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void render();
    void renderTiles();
    void renderSelection();
    void resizeList(bool animate);

    EmergencyPatientListProvider provider_;
    HandOverWatcher* handOver_ = nullptr;
    AppSolidButton* quickRegister_ = nullptr;
    QWidget* busy_ = nullptr;
    QWidget* gap_ = nullptr;
    QScrollArea* list_ = nullptr;
    QVBoxLayout* tileColumn_ = nullptr;
    std::vector<EmergencyPatientListTile*> tiles_;
    QPropertyAnimation* growMax_ = nullptr;
    QWidget* tabRow_ = nullptr;
    QTabBar* tabs_ = nullptr;
    QWidget* ticketSpinner_ = nullptr;
    AppIconButton* close_ = nullptr;
    QWidget* detailsHost_ = nullptr;
    QVBoxLayout* detailsSlot_ = nullptr;
    QPointer<EmergencyDetailsScreen> details_;
    std::optional<std::string> detailsFor_;
    QPointer<QWidget> watchedWindow_;
    int targetHeight_ = -1;
};

} // namespace his
