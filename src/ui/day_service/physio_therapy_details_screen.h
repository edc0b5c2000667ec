#pragma once

// The physiotherapy patient details ("/physio-therapy-patient-details"): a sample plan of its own,
// whatever row opened it, which the screen says. The first card holds the patient's card and
// header blocks; the second the practitioner, the plan's dates, length and status, the document
// buttons and one card per day listing the plan's services, each with "View" for the vital signs.
// Nothing is loaded or sent.

#include <functional>
#include <vector>

#include <QCoroTask>
#include <QFrame>
#include <QWidget>

#include "core/day_service/physio_therapy.h"
#include "core/day_service/physio_therapy_details_provider.h"
#include "ui/common/divav_eduv_alert_dialog.h"

class QHBoxLayout;
class QLabel;
class QScrollArea;

namespace his {

class AppFormGenerator;
class AppSolidButton;
class InfoHeader;

// The vital signs of a service: five fixed sample values, read-only, under the sample mark.
// Nothing is printed: "Print" is shown disabled.
class PhysioTherapyVitalSignDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    struct Sign {
        int id;
        const char* label;
        const char* value;
    };
    static const std::vector<Sign>& signs();

    explicit PhysioTherapyVitalSignDialog(QWidget* parent);
    AppFormGenerator* form() const { return form_; }
    AppSolidButton* printButton() const { return print_; }

    // Dismissible by a tap outside.
    static QCoro::Task<void> open(QWidget* parent);

private:
    AppFormGenerator* form_ = nullptr;
    AppSolidButton* print_ = nullptr;
};

// The services of a plan, numbered from 1, each with its empty labels and "View". `day` tells the
// buttons of one day card from another's.
class ServiceListTile : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kLabels[] = {"Ward type:", "Service type:", "Service done by:", "Service notes:",
                                              "Status:"};
    ServiceListTile(const PhysioTherapyModelDemoModel& plan, int day, QWidget* parent = nullptr);
    // "1: Asthma Management", ...
    QStringList serviceLines() const;

private:
    std::vector<QLabel*> lines_;
};

class PhysioTherapyPatientDetailsScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kConsentPath = "/consentForm";
    static constexpr int kDayCardWidth = 300;

    explicit PhysioTherapyPatientDetailsScreen(QWidget* parent = nullptr);

    PhysioTherapyPatientDetailsProvider& provider() { return provider_; }
    // The day cards, in order.
    const std::vector<QFrame*>& dayCards() const { return dayCards_; }
    QScrollArea* dayList() const { return days_; }

private:
    QWidget* buildPatientCard(QWidget* parent);
    QWidget* buildPlanCard(QWidget* parent);
    // The leading card (made inside the line), then the blocks between thin dividers.
    QWidget* blockLine(const std::function<QWidget*(QWidget*)>& makeLeading, const std::vector<PhysioDetailsBlock>& blocks,
                       const char* name, QWidget* parent);
    QWidget* buildDocuments(QWidget* parent);
    QScrollArea* buildDays(QWidget* parent);

    PhysioTherapyPatientDetailsProvider provider_;
    std::vector<QFrame*> dayCards_;
    QScrollArea* days_ = nullptr;
};

} // namespace his
