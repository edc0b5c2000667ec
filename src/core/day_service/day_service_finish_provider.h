#pragma once

// How a day-service stay ended (finished, cancelled by the patient, abandoned, abandoned and to be
// contacted again), and the end-of-day check of whether the patient may go home. Nothing of either
// goes to the server; the finish dialog keeps only its drawing, as a picture in the documents
// folder.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

#include "core/base/drawing_points.h"
#include "core/base/value_label_items.h"
#include "core/patient/patient.h"

namespace his {

class DayServiceFinishProvider : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kFinished = "finished";
    static constexpr const char* kCancelled = "cancelled";
    static constexpr const char* kAbandoned = "abandoned";
    static constexpr const char* kAbandonedUnreachable = "abandoned_unreachable";

    // One line of the patient's contacts: "1. use : phone", and the phone it dials.
    struct ContactLine {
        QString text;
        QString phone;
    };
    // What Save kept.
    struct SaveResult {
        bool drawingKept = false;  // outcome "finished" and the picture written
        DrawingWrite write;        // the picture's file or the write's error
    };
    using DrawingWriter = std::function<QCoro::Task<DrawingWrite>(DrawingPoints points)>;

    explicit DayServiceFinishProvider(Patient patient, QObject* parent = nullptr);

    const Patient& patient() const { return patient_; }
    const std::string& outcome() const { return outcome_; }
    // The four outcomes in order; labels as shown (two are translated, two are not).
    static std::vector<DropdownItem> outcomeItems();

    // Which parts of the dialog the outcome shows.
    bool showsContacts() const;
    bool showsDescription() const;  // every outcome but "cancelled"
    bool showsRefusal() const;      // "cancelled"
    bool showsBoard() const;        // "finished"

    static QStringList acknowledgementTexts();
    const std::array<bool, 2>& acknowledgements() const { return acknowledged_; }
    static QStringList reasonTexts();
    const std::array<bool, 4>& reasons() const { return reasons_; }
    // The fourth reason, "Other (specify below)", asks for a description.
    bool showsOtherReason() const { return reasons_[3]; }

    std::vector<ContactLine> contactLines() const;
    // The last and first name of the patient's first name entry, empty without one.
    QString refusalLastName() const;
    QString refusalFirstName() const;

    void onChangeSelectedOption(const std::string& value);
    void onChangeSelected2(int index, bool value);
    void onChangeSelectedReason(int index, bool value);
    // The drawing board's strokes, read at Save.
    void setDrawing(DrawingPoints points) { drawing_ = std::move(points); }
    const DrawingPoints& drawing() const { return drawing_; }

    // "tel:" and the phone reduced to digits, "+", "-" and blanks; empty when nothing is left.
    static QString telAddress(const QString& phone);
    // Asks the system to dial; the error text ("Could not launch " + address) when it cannot.
    static std::optional<QString> call(const QString& phone);
    // With outcome "finished" writes the drawing through `writer` and waits for it; other
    // outcomes keep nothing.
    QCoro::Task<SaveResult> save(DrawingWriter writer);

signals:
    void changed();

private:
    Patient patient_;
    std::string outcome_ = kFinished;
    std::array<bool, 2> acknowledged_{};
    std::array<bool, 4> reasons_{};
    DrawingPoints drawing_;
};

class DayServiceFinishTodayProvider : public QObject {
    Q_OBJECT
public:
    static constexpr int kCriteria = 5;

    explicit DayServiceFinishTodayProvider(QObject* parent = nullptr) : QObject(parent) {}

    // "Check_all" and the five criteria, as shown.
    static QStringList rowTexts();
    const std::array<bool, kCriteria>& ticks() const { return ticks_; }
    bool isAllSelected() const;

    void onChangeSelected(int index, bool value);
    void toggleCheckAll(bool value);
    // The checklist is not stored.
    void save() {}

signals:
    void changed();

private:
    std::array<bool, kCriteria> ticks_{};
};

} // namespace his
