#pragma once

// The diet advice entry form: the values that become a nutrition plan, each replaced only by its
// update operation, and the save of the plan as "OPEN". A save needs an admission (patient and
// visit), a meal category and a start date with an end not before it; it runs one at a time and
// empties the form once the plan is stored.

#include <optional>
#include <string>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/diet/diet_bodies.h"
#include "core/lab/tube.h"
#include "core/net/load_slot.h"

namespace his {

class DietAdviceForm : public QObject {
    Q_OBJECT
public:
    explicit DietAdviceForm(QObject* parent = nullptr);

    void updatePatientData(const QString& patientId);
    void updateVisitId(const QString& visitId);
    void updateInstId(const QString& instructions);
    void updateFeedingType(const QString& feedingType);
    void updateAssistance(bool needed);
    void updateMealCategory(const QString& categoryId);
    void updateMealFrequency(const QString& frequency);
    void updateRestrictions(const QString& restrictions);
    void updateStartDate(const QString& date);  // "yyyy-MM-dd"
    void updateEndDate(const QString& date);    // "yyyy-MM-dd"
    // None: the form holds no reference (written as null).
    void updateRoomId(std::optional<Tube> room);
    void updateWardId(std::optional<Tube> ward);
    void updateBedId(std::optional<Tube> bed);

    const std::string& patientId() const { return patientId_; }
    const std::string& visitId() const { return visitId_; }
    const std::string& instructions() const { return instructions_; }
    const std::string& feedingType() const { return feedingType_; }
    bool assistanceNeed() const { return assistanceNeed_; }
    const std::string& categoryId() const { return categoryId_; }
    const std::string& frequency() const { return frequency_; }
    const std::string& restrictions() const { return restrictions_; }
    const std::string& startDate() const { return startDate_; }
    const std::string& endDate() const { return endDate_; }
    const std::optional<Tube>& room() const { return room_; }
    const std::optional<Tube>& ward() const { return ward_; }
    const std::optional<Tube>& bed() const { return bed_; }
    bool saving() const { return saving_; }

    // The plan as the form holds it, status "OPEN", never discontinued.
    CreateBodyNutritionPlan body() const;
    // An admission (patient and visit ids), a category and a start date, the end (when given)
    // not before the start.
    bool complete() const;

    // Posts the plan. An incomplete form warns and sends nothing; a press while a save runs does
    // nothing. A refused save shows the server's message (else "Failed") and keeps every value;
    // a stored plan shows "Nutrition_plan_added" and empties the form. True when stored.
    QCoro::Task<bool> createNutritionPlan();
    // Every value back to its start; `cleared` tells the sections to start afresh.
    void clear();

signals:
    void changed();
    void cleared();

private:
    void setText(std::string& field, const QString& value);

    std::string patientId_, visitId_, instructions_, feedingType_, categoryId_, frequency_, restrictions_;
    std::string startDate_, endDate_;
    bool assistanceNeed_ = false;
    std::optional<Tube> room_, ward_, bed_;
    bool saving_ = false;
    LoadSlot save_{this};
};

} // namespace his
