#pragma once

// The advice section of the diet advice entry form: feeding type, meal category, meal frequency,
// restrictions, assistance and the plan's period, each handed up to the form the moment it
// changes. The section keeps what it shows; the form keeps what was handed up.

#include <functional>
#include <optional>
#include <vector>

#include <QObject>
#include <QString>

#include "core/base/date_time.h"
#include "core/base/value_label_items.h"

namespace his {

// The section's seven reports, in this order of role.
struct DietAdviceReports {
    std::function<void(const QString& name)> feedingType;  // the feeding type's name
    std::function<void(const QString& id)> category;       // the food category's id
    std::function<void(const QString& text)> frequency;
    std::function<void(const QString& text)> restrictions;
    std::function<void(bool needed)> assistance;
    std::function<void(const QString& date)> startDate;  // "yyyy-MM-dd"
    std::function<void(const QString& date)> endDate;    // "yyyy-MM-dd"
};

class DietAdviceDetailsState : public QObject {
    Q_OBJECT
public:
    explicit DietAdviceDetailsState(DietAdviceReports reports, QObject* parent = nullptr);

    // "Yes" (value "1") and "No" (value "2"), labels translated.
    static std::vector<DropdownItem> assistanceChoices();

    // A search field's choice; a cleared field reports an empty choice, handed up as empty text.
    void onFeedingType(const AutocompleteItem& choice);
    void onCategory(const AutocompleteItem& choice);
    void setFrequency(const QString& text);
    void setRestrictions(const QString& text);
    // "1" hands up true, any other value (or none) false.
    void setAssistance(std::optional<QString> value);
    // A picker closed without a choice empties the section's date and hands nothing up.
    void setStartDate(std::optional<DateTime> date);
    void setEndDate(std::optional<DateTime> date);

    const QString& feedingType() const { return feedingType_; }
    const QString& frequency() const { return frequency_; }
    const QString& restrictions() const { return restrictions_; }
    const std::optional<QString>& assistance() const { return assistance_; }
    const std::optional<DateTime>& startDate() const { return startDate_; }
    const std::optional<DateTime>& endDate() const { return endDate_; }

signals:
    void changed();

private:
    DietAdviceReports reports_;
    QString feedingType_, frequency_, restrictions_;
    std::optional<QString> assistance_;
    std::optional<DateTime> startDate_, endDate_;
};

} // namespace his
