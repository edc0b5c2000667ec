#pragma once

// The TEW score card of one emergency case: the patient's age group, the score table, the total
// and its colour (or one picked by hand), and the save of one assessment. It closes with the
// saved assessment; closed any other way it answers nothing.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <QCoroTask>

#include "core/emergency/emergency_records.h"
#include "core/emergency/tew_score_provider.h"
#include "ui/common/divav_eduv_alert_dialog.h"

class QLabel;
class QMenu;

namespace his {

class AppDropdown;
class AppFormField;
class AppSolidButton;
class ScoreTable;
class TextController;
class DialogRegistry;

// The swatch of the triage colour, full width and 32 px high (white while there is none). A tap
// opens the menu of the six level colours.
class TriageColorSwatch : public QWidget {
    Q_OBJECT
public:
    using OnPicked = std::function<void(Argb)>;
    explicit TriageColorSwatch(OnPicked onPicked, QWidget* parent = nullptr);

    void setColor(std::optional<Argb> color);
    std::optional<Argb> color() const { return color_; }
    // The menu of the six level colours, in level order; its actions carry the colour.
    QMenu* menu() const { return menu_; }
    void openMenu();

    QSize sizeHint() const override { return {120, kHeight}; }
    static constexpr int kHeight = 32;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::optional<Argb> color_;
    QMenu* menu_;
};

class TewScorePopup : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    static constexpr double kWidthFactor = 0.4;
    // The share of the window's height the body may grow to.
    static constexpr double kBodyShare = 0.82;

    // `nextTriageSeconds` is the case's countdown, when known.
    TewScorePopup(QWidget* parent, EmergencyCase emergencyCase, std::optional<std::int64_t> nextTriageSeconds = {});

    TewScoreProvider& provider() { return provider_; }
    AppDropdown* ageGroup() const { return ageGroup_; }
    ScoreTable* table() const { return table_; }
    AppFormField* totalField() const { return total_; }
    TriageColorSwatch* swatch() const { return swatch_; }
    QLabel* loadError() const { return loadError_; }
    AppSolidButton* saveButton() const { return save_; }
    // The saved assessment, once the save succeeded.
    const std::optional<EmergencyTriageQueue>& created() const { return created_; }
    // What "Save" runs: the assessment, then the dialog closes with it.
    QCoro::Task<void> save();

private:
    void render();

    TewScoreProvider provider_;
    AppDropdown* ageGroup_;
    QLabel* loadError_;
    ScoreTable* table_;
    TextController* totalText_;
    AppFormField* total_;
    TriageColorSwatch* swatch_;
    AppSolidButton* save_;
    std::optional<EmergencyTriageQueue> created_;
    int grownForRows_ = -1;
};

// Opens the card and waits until it closes; the saved assessment, or nothing.
QCoro::Task<std::optional<EmergencyTriageQueue>> showTewScorePopup(QWidget* parent, EmergencyCase emergencyCase,
                                                                   std::optional<std::int64_t> nextTriageSeconds = {});

// The card under its name (emergency_dialogs::kTewScore).
void registerTewScorePopup(DialogRegistry& dialogs);

} // namespace his
