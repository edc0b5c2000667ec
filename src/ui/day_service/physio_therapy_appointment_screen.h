#pragma once

// The physiotherapy appointment planner ("/physio-therapy-appointment"), opened with a plan
// (PhysioAppointmentArgs::plan). The upper row shows one card per day of the plan with the
// appointments placed on it; under it one tab per service of the plan and one grid of 20-minute
// slots per day. Choosing a slot places the selected service on that day and the days after it
// (PhysioTherapyAppointmentProvider). The placed appointments stay on this screen: "Save" goes
// to the physiotherapy patient list and sends nothing.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QAbstractButton>
#include <QFrame>
#include <QString>
#include <QStringList>
#include <QTabBar>
#include <QWidget>

#include "core/base/date_time.h"
#include "core/day_service/physio_therapy.h"
#include "core/day_service/physio_therapy_providers.h"

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace his {

class AppSolidButton;
class SimpleProfileCard;

// A thin light bar between lines.
class Separator : public QFrame {
    Q_OBJECT
public:
    explicit Separator(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};

// One timed appointment of a day card: the time chip ("HH:mm"), the service's name and a small
// cancel button that calls `onRemove`.
class ListTileTime : public QWidget {
    Q_OBJECT
public:
    ListTileTime(const DateTime& time, const QString& serviceName, std::function<void()> onRemove,
                 QWidget* parent = nullptr);
};

// One day of the plan: its title and date ("yyyy/MM/dd"), the entries placed by time and those
// placed by queue. A cancel button hands `onRemove` the position, in the day's entries, of the
// first entry of that service.
class ListTileDay : public QFrame {
    Q_OBJECT
public:
    static constexpr int kWidth = 240;
    static constexpr int kHeight = 650;
    static constexpr int kTimeListHeight = 300;
    static constexpr int kQueueListHeight = 130;

    ListTileDay(const DateTime& date, const QString& title, std::vector<TherapyDemoModel> entries,
                std::function<void(int entryIndex)> onRemove, QWidget* parent = nullptr);
    void setEntries(std::vector<TherapyDemoModel> entries);
    // The shown lines: "HH:mm name" by time, "name queue" by queue.
    QStringList timeLines() const;
    QStringList queueLines() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void fill();
    void remove(const TherapyDemoModel& entry);

    std::vector<TherapyDemoModel> entries_;
    std::function<void(int entryIndex)> onRemove_;
    QVBoxLayout* timeList_ = nullptr;
    QVBoxLayout* queueList_ = nullptr;
    QStringList timeLines_;
    QStringList queueLines_;
};

// One slot of a day's grid: marked ones dark blue with white text, the others pale blue.
class PhysioTherapySlot : public QAbstractButton {
    Q_OBJECT
public:
    PhysioTherapySlot(bool marked, const QString& text, QWidget* parent = nullptr);
    bool isMarked() const { return marked_; }
    void setMarked(bool marked);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool marked_;
};

// One day's slot grid: the title, the date ("yyyy//MM/dd") and `count` slots four a row, slot k
// at the date plus k times 20 minutes. A slot whose text is reserved or chosen is marked and
// takes no tap; a tap on another hands `onTap` its date and time ("yyyy-MM-dd HH:mm:ss.mmm").
class PhysioTherapyAppointmentQueueListTile : public QFrame {
    Q_OBJECT
public:
    static constexpr int kWidth = 240;
    static constexpr int kHeight = 280;
    static constexpr int kSlotMinutes = 20;
    static constexpr int kPerRow = 4;

    PhysioTherapyAppointmentQueueListTile(const DateTime& date, const QString& title, int count, QStringList reserved,
                                          const QString& chosen, std::function<void(const QString&)> onTap,
                                          QWidget* parent = nullptr);
    void setChosen(const QString& chosen);
    const std::vector<PhysioTherapySlot*>& slotButtons() const { return slots_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void mark();

    DateTime date_;
    QStringList reserved_;
    QString chosen_;
    std::function<void(const QString&)> onTap_;
    std::vector<PhysioTherapySlot*> slots_;
};

// One tab per service of the plan, showing its name; a tap hands `onTap` that service's id. The
// services are taken once, when the bar is made.
class PhysioTherapyServiceTabBar : public QTabBar {
    Q_OBJECT
public:
    PhysioTherapyServiceTabBar(std::function<void(const std::string& id)> onTap, const std::vector<Service>& services,
                               QWidget* parent = nullptr);
    // Shows the tab of that service as the current one, without a tap; another id changes nothing.
    void select(const std::string& id);

private:
    std::vector<std::string> ids_;
};

class PhysioTherapyAppointmentScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSlotCount = 30;
    static constexpr const char* kListPath = "/physio-therapy-patient-list";

    // Without a plan the screen says it could not be opened.
    explicit PhysioTherapyAppointmentScreen(std::optional<PhysioTherapyModelDemoModel> plan, QWidget* parent = nullptr);
    ~PhysioTherapyAppointmentScreen() override;

    PhysioTherapyAppointmentProvider* provider() const { return provider_.get(); }
    AppSolidButton* saveButton() const { return save_; }
    PhysioTherapyServiceTabBar* serviceTabs() const { return serviceTabs_; }
    const std::vector<ListTileDay*>& dayCards() const { return dayCards_; }
    const std::vector<PhysioTherapyAppointmentQueueListTile*>& slotCards() const { return slotCards_; }

    // Goes to the patient list and says the plan stays on this screen only.
    static void save();

private:
    void build(QVBoxLayout* column, QWidget* content);
    QScrollArea* sidewaysRow(const char* name, int height, QWidget* parent, QHBoxLayout** row);
    void render();

    std::unique_ptr<PhysioTherapyAppointmentProvider> provider_;
    AppSolidButton* save_ = nullptr;
    PhysioTherapyServiceTabBar* serviceTabs_ = nullptr;
    std::vector<ListTileDay*> dayCards_;
    std::vector<PhysioTherapyAppointmentQueueListTile*> slotCards_;
};

} // namespace his
