#pragma once

// The blocks of the emergency dashboard: a figure with its caption, the triage category boxes, a
// block of waiting figures over an optional list, a waiting row, and the bed figures of each
// emergency location.

#include <cstdint>
#include <optional>
#include <vector>

#include <QString>
#include <QWidget>

#include "core/emergency/emergency_dashboard_provider.h"
#include "ui/theme/themed_argb.h"

class QLabel;
class QVBoxLayout;
class QScrollArea;

namespace his {

class ElidedLabel;

// A number above its caption, after a 2 px divider: 70 px high.
class TextNumber : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 70;
    TextNumber(QString number, QString caption, bool plainNumber, QWidget* parent = nullptr);
    void setTexts(const QString& number, const QString& caption);
    QString number() const;
    QString caption() const;

private:
    QLabel* number_;
    QLabel* caption_;
};

// One triage category: its colour, "I (0 min)" and the count on a white pill ("—" while the
// count is not known).
class TriageBox : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 107;
    static constexpr int kHeight = 64;
    TriageBox(QString category, std::optional<std::int64_t> count, QWidget* parent = nullptr);
    QString label() const;
    QString countText() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString category_;
    std::optional<std::int64_t> count_;
};

// A waiting row: a red alarm, then the text.
class PatientWaitingSmall : public QWidget {
    Q_OBJECT
public:
    PatientWaitingSmall(const QString& text, QWidget* parent = nullptr);
    QString text() const;

private:
    ElidedLabel* text_;
};

// A block of records: the badge and title, the figures "Patient" and, given a waiting time,
// "Patient/Hour" and "Avg_wait_time"; under them an optional 160 px list of rows.
class PatientsWaiting : public QWidget {
    Q_OBJECT
public:
    enum class Rows { none, alarm, lines };
    static constexpr int kListHeight = 160;

    PatientsWaiting(const char* titleKey, theme::ThemedArgb badge, bool withWaitingTime, Rows rows,
                    QWidget* parent = nullptr);
    // The figures for `records` records and `hours` waiting hours; titles and captions
    // translated again.
    void setFigures(std::int64_t records, std::int64_t hours);
    // The list's rows; rebuilt only when the texts changed.
    void setRows(const std::vector<QString>& texts);

    QString title() const;
    TextNumber* patients() const { return patients_; }
    TextNumber* perHour() const { return perHour_; }
    TextNumber* average() const { return average_; }
    QScrollArea* list() const { return list_; }
    const std::vector<QString>& rowTexts() const { return rowTexts_; }

private:
    const char* titleKey_;
    theme::ThemedArgb badgeColour_;
    Rows rows_;
    QLabel* badge_ = nullptr;
    QLabel* title_ = nullptr;
    TextNumber* patients_ = nullptr;
    TextNumber* perHour_ = nullptr;
    TextNumber* average_ = nullptr;
    QScrollArea* list_ = nullptr;
    QVBoxLayout* listColumn_ = nullptr;
    std::vector<QString> rowTexts_;
};

// The bed figures of one location: its name and Total, Occupied, Available.
class BedBox : public QWidget {
    Q_OBJECT
public:
    BedBox(QWidget* parent = nullptr);
    void setStats(const BedStats& stats);
    QString name() const;
    TextNumber* total() const { return total_; }
    TextNumber* occupied() const { return occupied_; }
    TextNumber* available() const { return available_; }

private:
    ElidedLabel* name_;
    TextNumber* total_;
    TextNumber* occupied_;
    TextNumber* available_;
};

namespace emergency_dashboard_text {
// "<name> waiting more than <n> minute".
QString waitingRow(const std::string& name, std::int64_t minutes);
// "Patient: <name> Doctor: <name> <speciality> <date>".
QString observationLine(const Appointment& appointment);
// The same for a queue entry, ending with its priority.
QString observationLine(const QueueEntry& entry);
} // namespace emergency_dashboard_text

} // namespace his
