#pragma once

// The diet settings: the labels of the screen's three tabs and the state of its three catalogue
// tables (food items, food categories, feeding types). A table state keeps the pop-up texts, the
// delete reason and the grid's filter for the table's whole life. Its pop-ups are opened by its
// view; "Continue" checks the texts first (checkAdd, checkChange), and each request ends with the
// grid started again at its first page, whether it succeeded or not, and a success or error
// pop-up. A reply that arrives after the table has gone changes nothing.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

#include "core/base/base_bodies.h"
#include "core/base/base_filter.h"
#include "core/base/value_label_items.h"
#include "core/diet/diet_bodies.h"
#include "core/diet/diet_records.h"

namespace his {

struct ResponseMeta;

class DietSettingsProvider : public QObject {
    Q_OBJECT
public:
    explicit DietSettingsProvider(QObject* parent = nullptr);

    // "Food", "Food_type", "Feeding_type", translated, in the order of the settings pages table.
    const QStringList& tabs() const { return tabs_; }
    void onInit();

signals:
    void changed();

private:
    QStringList tabs_;
};

// What a catalogue table's state asks of its view.
class DietCatalogueView {
public:
    virtual ~DietCatalogueView() = default;
    virtual void openAddPopup() = 0;
    virtual void openChangePopup() = 0;
    virtual void openDeletePopup() = 0;
    // The grid starts again: page 0, fetched again with the table's filter.
    virtual void restartTable() = 0;
};

// A text of the add or change pop-up that "Continue" refuses: the field's position and the
// translation key of what is shown under it.
struct DietFieldError {
    int field = 0;
    QString messageKey;
    bool operator==(const DietFieldError&) const = default;
};

// What the three tables share: the view, the filter, the delete reason and the end of a request.
class DietCatalogueState : public QObject {
    Q_OBJECT
public:
    const std::shared_ptr<BaseFilter>& filter() const { return filter_; }
    void setView(DietCatalogueView* view) { view_ = view; }

    const QString& reason() const { return reason_; }
    void setReason(const QString& text) { reason_ = text; }
    // The id of the row the delete pop-up is open for.
    const std::string& deletingId() const { return deleting_; }

    // Opens the delete pop-up for a row; a row without id opens nothing.
    bool onDelete(const std::string& id);

signals:
    void changed();

protected:
    DietCatalogueState(bool newestFirst, QObject* parent);
    // Restarts the grid, empties the form after a success when asked, then tells the user: the
    // success key, or the server's message (else "Failed").
    QCoro::Task<void> finish(bool success, QString message, bool clearOnSuccess);
    virtual void clearForm() = 0;
    static QString failureText(const ResponseMeta& reply);
    // The delete of the open row through one of the repository's delete calls.
    template <class Call> QCoro::Task<void> sendDelete(const Call& call, const char* successKey);

    DietCatalogueView* view_ = nullptr;

private:
    std::shared_ptr<BaseFilter> filter_;
    QString reason_;
    std::string deleting_;
};

class DietFoodTableState : public DietCatalogueState {
    Q_OBJECT
public:
    enum Field { name, category, calories, protein, carbs, fats };
    static constexpr int kFields = 6;

    explicit DietFoodTableState(QObject* parent = nullptr);

    const std::array<QString, kFields>& form() const { return form_; }
    void setText(int field, const QString& text);
    const FoodItem& changing() const { return changing_; }

    // The add pop-up opens with what its fields last held.
    void onAdd();
    // The change pop-up opens with the row's name, category and nutrients ("0.0" for an absent
    // one); a row without id opens nothing.
    bool onChange(const FoodItem& row);

    // What "Continue" refuses: an empty name of an add, and a nutrient that is no decimal number
    // (an emptied field of a change falls back to the row's value).
    std::vector<DietFieldError> checkAdd() const;
    std::vector<DietFieldError> checkChange() const;
    // The bodies "Continue" sends; none while a text is refused.
    std::optional<CreateBodyDietFood> addBody() const;
    std::optional<CreateBodyDietFood> changeBody() const;

    QCoro::Task<void> addDietFood();
    QCoro::Task<void> changeDietFood();
    QCoro::Task<void> deleteFood();

protected:
    void clearForm() override;

private:
    std::vector<DietFieldError> check(bool add) const;
    std::optional<CreateBodyDietFood> body(bool add) const;

    std::array<QString, kFields> form_;
    FoodItem changing_;
};

class DietFoodCategoryTableState : public DietCatalogueState {
    Q_OBJECT
public:
    enum Field { type, name };

    explicit DietFoodCategoryTableState(QObject* parent = nullptr);

    // {"PATIENT", "1"} and {"EMPLOYEE", "2"}, labels as they stand.
    static std::vector<DropdownItem> typeOptions();

    const QString& nameText() const { return name_; }
    void setName(const QString& text) { name_ = text; }
    const std::optional<QString>& chosenType() const { return type_; }
    void chooseType(std::optional<QString> value);
    const FoodCategory& changing() const { return changing_; }

    // The add pop-up opens with an empty name and no type.
    void onAdd();
    // The change pop-up opens with the row's name and "1" for "PATIENT", "2" for "EMPLOYEE",
    // otherwise no type; a row without id opens nothing.
    bool onChange(const FoodCategory& row);

    // An add with an empty name is refused; a change refuses nothing (an emptied name keeps the row's).
    std::vector<DietFieldError> checkAdd() const;
    std::vector<DietFieldError> checkChange() const { return {}; }
    std::optional<CreateBodyDietFoodType> addBody() const;
    // The name, or the row's when emptied; the chosen type, or the row's when none is chosen.
    CreateBodyDietFoodType changeBody() const;

    QCoro::Task<void> addDietFoodtype();
    QCoro::Task<void> changeDietFoodType();
    QCoro::Task<void> deleteFoodType();

protected:
    void clearForm() override;

private:
    QString name_;
    std::optional<QString> type_;
    FoodCategory changing_;
};

class DietFeedingTypeTableState : public DietCatalogueState {
    Q_OBJECT
public:
    enum Field { name };

    explicit DietFeedingTypeTableState(QObject* parent = nullptr);

    const QString& nameText() const { return name_; }
    void setName(const QString& text) { name_ = text; }
    const AllergyModel& changing() const { return changing_; }

    // The add pop-up opens with an empty name.
    void onAdd();
    bool onChange(const AllergyModel& row);

    std::vector<DietFieldError> checkAdd() const;
    std::vector<DietFieldError> checkChange() const { return {}; }
    std::optional<CreateBodyDietFeedingType> addBody() const;
    CreateBodyDietFeedingType changeBody() const;

    QCoro::Task<void> addDietFoodtype();
    QCoro::Task<void> changeDietFeedingType();
    QCoro::Task<void> deleteFoodType();

protected:
    void clearForm() override;

private:
    QString name_;
    AllergyModel changing_;
};

} // namespace his
