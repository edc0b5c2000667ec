#pragma once

// The patient's consent: the full form (the registration consent found by its type) and the
// embedded view of one consent by id. Both save the same way: the tick must be set, the view's
// captured area goes up as one file "signature.png", and the view closes with the stored name.

#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

#include "core/base/base_filter.h"
#include "core/net/load_slot.h"
#include "core/patient/patient_bodies.h"

class QDate;

namespace his {

struct PickedFile;

// What a consent holder needs of its view.
class ConsentView {
public:
    virtual ~ConsentView() = default;
    // The captured area written as a PNG file only the user may read; empty when nothing was
    // captured.
    virtual QString captureToFile() = 0;
    // The capture is no longer needed (uploaded or refused).
    virtual void releaseCapture(const QString& path) = 0;
    // Leaves the view: with the stored file's name after a save, without one otherwise.
    virtual void closeView(const std::optional<std::string>& fileName) = 0;
};

namespace ConsentText {
// Today's local date, by the clock.
QDate today();
// The full form's date, without leading zeros, in the interface language: "2025 оны 3-р сарын 7",
// "March 7, 2025".
QString formDate(const QDate& date);
// The embedded view's date, month and day of two digits: "2025 оны 03-р сарын 07",
// "March 07, 2025".
QString embeddedDate(const QDate& date);
// The text to print: every tag replaced by a line break.
QString printable(const QString& html);
// Consecutive pieces of `size` characters (code points, so a pair is never cut), the last one
// shorter; none for an empty text.
QStringList chunks(const QString& text, int size = 1000);
inline constexpr int kChunkSize = 1000;
} // namespace ConsentText

// The tick and the save shared by both views.
class ConsentSigning : public QObject {
    Q_OBJECT
public:
    explicit ConsentSigning(ConsentView& view, QObject* parent = nullptr);

    bool accepted() const { return accepted_; }
    void setAccepted(bool accepted);
    bool saving() const { return saving_; }

    // Without the tick: the warning and nothing more. Otherwise captures, uploads and, on
    // success, closes the view with the stored name and says so in a toast; a failure shows the
    // reply's message and keeps the view as it is.
    QCoro::Task<void> save();

signals:
    void changed();

protected:
    ConsentView& view_;

private:
    QCoro::Task<void> uploadConsentFile(PickedFile file, LoadSlot::Ticket ticket);

    bool accepted_ = false;
    bool saving_ = false;
    LoadSlot upload_{this};
};

class ConsentFormController : public ConsentSigning {
    Q_OBJECT
public:
    static constexpr const char* kRegistrationType = "SIGNUP_PATIENT";

    explicit ConsentFormController(ConsentView& view, QObject* parent = nullptr);

    bool loading() const { return loading_; }
    const std::vector<ConsentFormBody>& consentForms() const { return consentForms_; }
    // The first form's text as HTML; "" without one.
    QString contentHtml() const;
    bool hasContent() const { return !consentForms_.empty(); }
    // After "Latest_updated_date : ": the first form's change date, today's without forms,
    // nothing when the first form has no change date.
    QString latestUpdated() const;
    const QString& relation() const { return relation_; }
    const QString& familyMember() const { return familyMember_; }
    void setRelation(const QString& text) { relation_ = text; }
    void setFamilyMember(const QString& text) { familyMember_ = text; }

    static BaseFilter searchFilter();
    // Loads the registration consent forms; a failure keeps the forms held.
    QCoro::Task<void> getConsent();
    // The printed pieces of the first form's text; none without a form.
    QStringList printChunks() const;

private:
    bool loading_ = false;
    std::vector<ConsentFormBody> consentForms_;
    QString relation_, familyMember_;
    LoadSlot fetch_{this};
};

class PatientConsentController : public ConsentSigning {
    Q_OBJECT
public:
    PatientConsentController(ConsentView& view, std::optional<std::string> consentFormId, QObject* parent = nullptr);

    bool loading() const { return loading_; }
    const std::optional<ConsentFormBody>& consent() const { return consent_; }
    // The pad shows only while the tick is set.
    bool showsPad() const { return accepted(); }

    // Without an id: the error popup and nothing sent.
    QCoro::Task<void> getConsent();

private:
    std::optional<std::string> consentFormId_;
    bool loading_ = false;
    std::optional<ConsentFormBody> consent_;
    LoadSlot fetch_{this};
};

} // namespace his
