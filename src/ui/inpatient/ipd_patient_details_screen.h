#pragma once

// One inpatient stay ("/idp-details?id="): the patient, the stay's header facts and the clinical
// record of the chosen visit, whose header carries the stay's actions by its status, the slot of
// the insurance seal card, the sick-leave button and the visit choice. The loader stands while
// the stay is read, with the error and "Retry" when it cannot be.

#include <string>
#include <vector>

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include "core/inpatient/inpatient_details_context.h"
#include "core/inpatient/ipd_patient_details_provider.h"

class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace his {

class AppDropdown;
class AppSolidButton;
class EmrScreen;
class NursingHeaderInfoCard;
class SimpleProfileCard;
template <class T> class ContextScope;

class IPDPatientDetailsScreen : public QWidget {
    Q_OBJECT
public:
    // What the window keeps above the record's box.
    static constexpr int kAboveRecord = 280;

    explicit IPDPatientDetailsScreen(QString id, QWidget* parent = nullptr);

    IPDPatientDetailsProvider& provider() { return provider_; }
    QLabel* errorLine() const { return error_; }
    QWidget* retryButton() const { return retry_; }
    QWidget* content() const { return content_; }
    // The action row's buttons by label key, in their order.
    std::vector<QWidget*> actionButtons() const;
    QWidget* actionButton(StayAction action) const;
    const std::vector<NursingHeaderInfoCard*>& headerCards() const { return cards_; }
    AppDropdown* visitChoice() const { return visits_; }
    EmrScreen* record() const;
    QWidget* recordBox() const { return recordBox_; }
    // Where the insurance seal card goes.
    QWidget* insuranceSlot() const { return insuranceSlot_; }

    QCoro::Task<void> runAction(StayAction action);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void render();
    void buildContent();
    void buildRecord();
    std::vector<QWidget*> buildActions(QWidget* parent);
    void fillVisits();
    void fitRecordBox();

    IPDPatientDetailsProvider provider_;
    QStackedWidget* pages_ = nullptr;
    QWidget* loadingPage_ = nullptr;
    QLabel* error_ = nullptr;
    QWidget* retry_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* content_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    SimpleProfileCard* profile_ = nullptr;
    std::vector<NursingHeaderInfoCard*> cards_;
    QWidget* recordBox_ = nullptr;
    ContextScope<InpatientDetailsContext>* stayScope_ = nullptr;
    QPointer<EmrScreen> record_;
    std::vector<QPointer<QWidget>> actions_;
    QPointer<AppDropdown> visits_;
    QPointer<QWidget> visitSlot_;
    QPointer<QWidget> insuranceSlot_;
    int builtLoad_ = -1;
    std::optional<std::string> shownVisit_;
    bool recordShown_ = false;
    bool recordPosted_ = false;
    std::vector<std::string> listedVisits_;
};

} // namespace his
