#pragma once

// Enrolling a patient in a day service: the patient's card, the start date, day count and
// reason, and the services of the stay (booked separately for now, so shown read-only).

#include <map>

#include <QCoroTask>

#include "core/day_service/day_service_enroll_provider.h"
#include "ui/common/divav_eduv_alert_dialog.h"
#include "ui/common/json_form/form_description.h"

class QVBoxLayout;

namespace his {

class AppFormGenerator;
class AppSolidButton;
class FormScope;
class SimpleProfileCard;

// The service rows: each a type, a service and a day count, with its delete button.
class DayServiceEnrollPatientListTile : public QWidget {
    Q_OBJECT
public:
    explicit DayServiceEnrollPatientListTile(QWidget* parent = nullptr);

    DayServiceEnrollPatientListTileProvider& provider() { return provider_; }
    // The form of a row, in row order; nullptr past the last.
    AppFormGenerator* rowForm(int row) const;
    // "Questionary": nothing yet.
    void showFullRegister() {}

private:
    struct Line {
        QWidget* widget = nullptr;
        AppFormGenerator* form = nullptr;
    };
    void render();
    Line makeLine(int key);

    DayServiceEnrollPatientListTileProvider provider_;
    QVBoxLayout* linesLayout_;
    std::map<int, Line> lines_;  // by row key
};

class DayServiceEnrollPatientDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    DayServiceEnrollPatientDialog(QWidget* parent, Patient patient);

    DayServiceEnrollPatientProvider& provider() { return provider_; }
    AppFormGenerator* form() const { return form_; }
    DayServiceEnrollPatientListTile* services() const { return services_; }
    // What "Enroll" runs: what was typed counts, the form must pass, then one request; the
    // dialog closes with true once the episode was created.
    QCoro::Task<void> enroll();
    QCoro::Task<void> showViewSummary();

    static QCoro::Task<std::optional<bool>> open(QWidget* parent, Patient patient);

protected:
    void hostResized(const QSize& size) override;

private:
    void render();

    DayServiceEnrollPatientProvider provider_;
    SimpleProfileCard* card_ = nullptr;
    FormScope* formScope_;
    FormDescriptions fields_;
    AppFormGenerator* form_ = nullptr;
    DayServiceEnrollPatientListTile* services_ = nullptr;
    AppSolidButton* enrollButton_ = nullptr;
};

} // namespace his
