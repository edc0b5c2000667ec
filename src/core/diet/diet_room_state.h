#pragma once

// The diet room without its widgets: the two meal-count boxes (per food category, and per ward
// and food category) of a day, the energy calculator and the restriction-period form.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/base/date_time.h"
#include "core/base/json.h"
#include "core/base/value_label_items.h"
#include "core/diet/diet_records.h"
#include "core/net/load_slot.h"

namespace his {

// One count box. Its search sends {"date": "yyyy-MM-dd"}; only a reply holding records replaces
// the rows, and a reply for a day asked before the latest one changes nothing.
class DietRoomCountsState : public QObject {
    Q_OBJECT
public:
    enum class Kind { category, categoryAndWard };
    explicit DietRoomCountsState(Kind kind, QObject* parent = nullptr);

    Kind kind() const { return kind_; }
    const std::vector<DietMealsTableModel>& rows() const { return rows_; }
    // The day of the latest search, "yyyy-MM-dd"; empty before the first.
    const std::string& date() const { return date_; }

    static Json countBody(const std::string& date);
    QCoro::Task<void> getNutritionCategory(std::string date);

signals:
    void changed();

private:
    Kind kind_;
    std::vector<DietMealsTableModel> rows_;
    std::string date_;
    LoadSlot load_{this};
};

// The Harris-Benedict calculator. Any change of weight, height, age, gender or stress clears both
// results, so a TEE is never made from the BMR of other inputs; editing a measurement clears its
// "Empty" error. Nothing is stored or sent.
class EquationState : public QObject {
    Q_OBJECT
public:
    enum class Measure { weight, height, age };
    explicit EquationState(QObject* parent = nullptr);

    static std::vector<DropdownItem> genderOptions();
    static std::vector<DropdownItem> statusOptions();
    static std::vector<DropdownItem> stressOptions();

    const QString& text(Measure m) const { return measures_[index(m)]; }
    // The translation of "Empty" once the field was found empty, until it is edited.
    const std::optional<QString>& error(Measure m) const { return errors_[index(m)]; }
    const QString& bmrText() const { return bmrText_; }
    const QString& teeText() const { return teeText_; }
    double bmr() const { return bmr_; }
    const std::optional<QString>& gender() const { return gender_; }
    const std::optional<QString>& stress() const { return stress_; }
    const std::optional<QString>& status() const { return status_; }
    // The translation of "No_formula_for_this_gender" after a BMR was asked for "Other".
    const std::optional<QString>& bmrNote() const { return bmrNote_; }
    bool showDetails() const { return showDetails_; }
    // "Physical_activity_details" for an outpatient, "Cofficent_details" for an inpatient, else
    // "Please_choose_status_first".
    const char* explanationKey() const;

    void setText(Measure m, const QString& text);
    void setGender(const std::optional<QString>& value);
    void setStress(const std::optional<QString>& value);
    void setStatus(const std::optional<QString>& value);
    void toggleDetails();
    void calculateBMR();
    void calculateTEE();

signals:
    void changed();

private:
    static std::size_t index(Measure m) { return static_cast<std::size_t>(m); }
    void clearResults();
    // The three measurements as whole numbers; none when one is empty or too long.
    std::optional<std::array<std::int64_t, 3>> measurements() const;

    std::array<QString, 3> measures_;
    std::array<std::optional<QString>, 3> errors_;
    QString bmrText_, teeText_;
    double bmr_ = 0;
    std::optional<QString> gender_, stress_, status_, bmrNote_;
    bool showDetails_ = false;
};

// The restriction-period form: a start and an end time and an off switch per meal, and the
// switch that prohibits changing past dietary records. Values are not compared with each other
// and are kept only while the form lives.
class RestrictionState : public QObject {
    Q_OBJECT
public:
    static constexpr std::size_t kMeals = 7;
    // The translation keys of the meals' labels, in the form's order.
    static const std::array<const char*, kMeals>& mealKeys();

    explicit RestrictionState(QObject* parent = nullptr);

    const std::optional<DateTime>& start(std::size_t meal) const { return start_.at(meal); }
    const std::optional<DateTime>& end(std::size_t meal) const { return end_.at(meal); }
    bool off(std::size_t meal) const { return off_.at(meal); }
    bool prohibit() const { return prohibit_; }

    void setStart(std::size_t meal, std::optional<DateTime> time);
    void setEnd(std::size_t meal, std::optional<DateTime> time);
    void setOff(std::size_t meal, bool off);
    void setProhibit(bool prohibit);

signals:
    void changed();

private:
    std::array<std::optional<DateTime>, kMeals> start_, end_;
    std::array<bool, kMeals> off_{};
    bool prohibit_ = false;
};

} // namespace his
