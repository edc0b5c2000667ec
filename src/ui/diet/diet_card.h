#pragma once

// The meal card of the meal calendar and the diet room: a box in its meal's colour with the meal
// and two icons, the eye (the meal's entries) and the more icon (add an entry through the meal
// plan form). The loading animation stands in for the card while it loads or saves.

#include <functional>
#include <string>

#include <QColor>
#include <QFrame>
#include <QPointer>
#include <QString>

#include <QCoroTask>

#include "core/diet/meal_card_model.h"
#include "ui/theme/themed_argb.h"

class QLabel;

namespace his {

class AppIconButton;
class AppLoadingAnimation;
class ModalSurface;

// Opens the add dialog titled `title` around a fresh meal plan form whose reports go to `form`
// (its values start empty); "Cancel" closes it, "Save" runs `save` after taking the form's food
// item rows, and a save that answers true closes it. Answers true when an entry was saved.
QCoro::Task<bool> showMealPlanDialog(QWidget* parent, QString title, QPointer<MealEntryForm> form,
                                     std::function<QCoro::Task<bool>()> save);

class DietCard : public QFrame {
    Q_OBJECT
public:
    // title: the translated meal label; onSaved (may be empty) runs after a successful save.
    DietCard(QString title, theme::ThemedArgb color, std::string categoryId, std::string date, std::function<void()> onSaved,
             QWidget* parent = nullptr);

    MealCardModel& model() { return model_; }
    QColor color() const;
    AppIconButton* eyeButton() const { return eye_; }
    AppIconButton* moreButton() const { return more_; }

    // The entries pop-up ("Empty_meal" without entries).
    QCoro::Task<void> showAddToPlanDialog();
    // The add pop-up with the meal plan form, without its meal-type field.
    QCoro::Task<void> showAddPlan();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void render();

    MealCardModel model_;
    theme::ThemedArgb color_;
    QWidget* face_ = nullptr;
    QLabel* title_ = nullptr;
    AppIconButton* eye_ = nullptr;
    AppIconButton* more_ = nullptr;
    AppLoadingAnimation* loader_ = nullptr;
};

} // namespace his
