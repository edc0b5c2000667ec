#pragma once

// The detail views of a copied encounter (its vital signs, participants, dates, status and the
// service requests pointing at it) and of a copied appointment (its participants, times, status,
// description and responses). Each fetches after it is first shown; setRecord() with another
// record clears what was fetched and fetches again.

#include <memory>
#include <optional>
#include <string>

#include <QFrame>
#include <QWidget>

#include "core/app/table/table_row.h"
#include "core/fhir/fhir_detail_holders.h"

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace his {

class AppCard;
class AppTable;
struct AppTableMeta;

// The strip of the eight vital signs of an encounter; a tap opens the patient's vital-sign
// history.
class FhirPatientVitalSign : public QFrame {
    Q_OBJECT
public:
    FhirPatientVitalSign(std::optional<std::string> encounterId, std::optional<FhirReference> subject,
                         QWidget* parent = nullptr);

    FhirPatientVitalSignProvider& holder() { return holder_; }
    // The value shown for a collection ("heart_rate").
    QString valueText(const std::string& collection) const;
    // Another encounter: the values are cleared and asked again.
    void setEncounter(std::optional<std::string> encounterId, std::optional<FhirReference> subject);
    // Opens the history of the subject's patient; nothing without one.
    void showFullHistoryDialog();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void render();

    FhirPatientVitalSignProvider holder_;
};

// What the encounter and appointment views share: a column whose record part comes first and
// whose card of the fetched page comes last; the fetch starts after the first show.
class FhirLinkedDetails : public QWidget {
    Q_OBJECT
public:
    // The card of the fetched page and its grid, while a page is shown.
    AppCard* card() const { return card_; }
    AppTable* table() const { return table_; }

protected:
    explicit FhirLinkedDetails(QWidget* parent);
    // The view's holder, once it is made: its changes redraw the card.
    void attach(FhirLinkedPageProvider& holder);
    void showEvent(QShowEvent* event) override;
    // Shows the record part in place of the one shown (placed at `index` of the column).
    void placeRecordPart(QWidget* part, int index);
    // After another record was taken: fetches again once the view has been shown.
    void fetchAgain();
    QVBoxLayout* column() const { return column_; }

private:
    virtual std::shared_ptr<AppTableMeta> cardTable() const = 0;
    virtual TableRows cardRows() const = 0;
    void renderCard();

    FhirLinkedPageProvider* linked_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    QWidget* recordPart_ = nullptr;
    AppCard* card_ = nullptr;
    AppTable* table_ = nullptr;
    bool started_ = false;
};

class FhirEncounterDetails : public FhirLinkedDetails {
    Q_OBJECT
public:
    explicit FhirEncounterDetails(FhirEncounter encounter, QWidget* parent = nullptr);

    FhirEncounterDetailsProvider& holder() { return holder_; }
    FhirPatientVitalSign* vitalSigns() const { return strip_; }
    // The same id changes nothing; another clears the card and fetches again.
    void setRecord(FhirEncounter encounter);
    // The grid's columns over service requests.
    static std::shared_ptr<AppTableMeta> serviceRequestTable();

private:
    std::shared_ptr<AppTableMeta> cardTable() const override { return serviceRequestTable(); }
    TableRows cardRows() const override;
    QWidget* buildRecordPart();

    FhirEncounterDetailsProvider holder_;
    FhirPatientVitalSign* strip_ = nullptr;
};

class FhirAppointmentDetails : public FhirLinkedDetails {
    Q_OBJECT
public:
    explicit FhirAppointmentDetails(FhirAppointment appointment, QWidget* parent = nullptr);

    FhirAppointmentDetailsProvider& holder() { return holder_; }
    void setRecord(FhirAppointment appointment);
    // The grid's columns over appointment-response documents ({"data": document} rows).
    static std::shared_ptr<AppTableMeta> responseTable();

private:
    std::shared_ptr<AppTableMeta> cardTable() const override { return responseTable(); }
    TableRows cardRows() const override;
    QWidget* buildRecordPart();

    FhirAppointmentDetailsProvider holder_;
};

} // namespace his
