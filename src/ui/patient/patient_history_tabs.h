#pragma once

// The patient profile's read-only history pages: the visits and laboratory orders
// (PatientClinical) and the audit trail of the patient record (PatientLog). Each is built for one
// patient id and built afresh when given another.

#include <string>

#include <QPointer>
#include <QString>
#include <QWidget>

namespace his {

class AppTable;
class AuditHistoryFeed;
class RebuildHost;

// A page whose content belongs to one patient: a new id drops the content and builds it anew.
class PatientKeyedPage : public QWidget {
    Q_OBJECT
public:
    const QString& patientId() const { return patientId_; }
    // Another id rebuilds the content for it; the same id leaves it.
    void setPatientId(const QString& patientId);
    QWidget* content() const;

protected:
    PatientKeyedPage(QString patientId, QWidget* parent);
    // Builds the first content; called by the page's own constructor.
    void buildContent();
    virtual QWidget* contentFor(QWidget* parent, const std::string& patientId) = 0;

private:
    QString patientId_;
    RebuildHost* host_ = nullptr;
};

// Two titled cards, each as high as the window divided by 2.5 and 16 apart: the visits
// ("Encounter_history") and the laboratory orders ("Test_results").
class PatientClinical : public PatientKeyedPage {
    Q_OBJECT
public:
    explicit PatientClinical(QString patientId, QWidget* parent = nullptr);
    AppTable* encounterTable() const;
    AppTable* labTable() const;
    // The cards around the two tables.
    QWidget* visitsCard() const { return visitsCard_; }
    QWidget* resultsCard() const { return resultsCard_; }

protected:
    QWidget* contentFor(QWidget* parent, const std::string& patientId) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void fitCards();

    QPointer<AppTable> encounters_;
    QPointer<AppTable> labOrders_;
    QPointer<QWidget> visitsCard_;
    QPointer<QWidget> resultsCard_;
};

// The audit trail of the patient record, inline in a card.
class PatientLog : public PatientKeyedPage {
    Q_OBJECT
public:
    explicit PatientLog(QString patientId, QWidget* parent = nullptr);
    AuditHistoryFeed* feed() const;

protected:
    QWidget* contentFor(QWidget* parent, const std::string& patientId) override;

private:
    QPointer<AuditHistoryFeed> feed_;
};

} // namespace his
