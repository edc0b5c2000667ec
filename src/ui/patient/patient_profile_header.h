#pragma once

// The top block of the patient profile and of the full registration: the title; the
// completeness ring around the photo (a new one may be taken with the camera) with the category
// badge; the patient's id and latest change; and the record's buttons: the foreign switch, the
// status button, the citizen-data download and the consent button with its state. Every action
// is the owner's callback except the consent button, which opens the stored consent document
// or the consent form itself.

#include <functional>
#include <optional>
#include <string>

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include "core/patient/patient.h"
#include "ui/common/divav_eduv_alert_dialog.h"

class QLabel;
class QStackedWidget;

namespace his {

class AppGlyph;
class AppOutlinedButton;
class AppSolidButton;
class AppToggleButton;
class ProfileImageUpload;

// A ring of stroke 16 with round ends, filled clockwise from the top to the given share; full
// from 100 % on.
class CompletenessRing : public QWidget {
    Q_OBJECT
public:
    explicit CompletenessRing(double percentage, QWidget* parent = nullptr);
    // The filled share, 0 to 1.
    double fraction() const { return fraction_; }
    static double fractionOf(double percentage);
    static constexpr int kStroke = 16;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double fraction_;
};

// The stored consent document as a picture: a small ring while it loads, an error mark when it
// cannot be fetched.
class ConsentDocumentDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    ConsentDocumentDialog(QWidget* parent, QString fileName);
    // "BASE_URL/file/file/" and the name as one encoded segment; empty for a name that is no
    // file name.
    static QUrl documentUrl(const QString& fileName);
    static QCoro::Task<void> present(QWidget* parent, QString fileName);
    QWidget* spinner() const { return spinner_; }
    QWidget* errorMark() const { return error_; }
    QLabel* picture() const { return picture_; }

private:
    QCoro::Task<void> load(QUrl url);

    QStackedWidget* stack_;
    QWidget* spinner_;
    QWidget* error_;
    QLabel* picture_;
};

class PatientProfileHeader : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString title;
        std::optional<QString> statusLabel;  // none: no status button
        QString downloadLabel;
        QString consentLabel;
        std::optional<QString> category;
        std::function<void()> onStatus;
        std::function<void()> onDownload;
        bool showForeignSwitch = false;
        double percentage = 0;
        std::function<void(bool)> onForeign;
        std::function<void(const std::string&)> onConsent;
        std::function<void(const std::string&)> onPhoto;
        bool isForeign = false;
        bool isConsent = false;
        bool redStatusButton = false;
        std::optional<Patient> patient;
    };
    explicit PatientProfileHeader(Options options, QWidget* parent = nullptr);

    const Options& options() const { return options_; }
    CompletenessRing* ring() const { return ring_; }
    ProfileImageUpload* photo() const { return photo_; }
    QWidget* idBlock() const { return idBlock_; }
    QLabel* patientId() const { return patientId_; }
    QLabel* updated() const { return updated_; }
    AppSolidButton* statusButton() const { return status_; }
    AppSolidButton* downloadButton() const { return download_; }
    AppOutlinedButton* consentButton() const { return consent_; }
    AppGlyph* consentState() const { return consentState_; }
    AppToggleButton* foreignSwitch() const { return foreign_; }

    // The consent button: the stored document for a consented patient that has one, else the
    // consent form (in a dialog when the profile above is shown in one, else as a pushed page);
    // a stored file's name goes to the consent callback.
    QCoro::Task<void> onPressConsent();
    // "/consentForm?isFilled=" and the consent flag.
    QString consentRoute() const;
    bool opensFormInDialog() const;

private:
    QWidget* buildPhotoStack();
    QWidget* buildIdBlock();
    QWidget* buildActions();

    Options options_;
    CompletenessRing* ring_ = nullptr;
    ProfileImageUpload* photo_ = nullptr;
    QWidget* idBlock_ = nullptr;
    QLabel* patientId_ = nullptr;
    QLabel* updated_ = nullptr;
    AppSolidButton* status_ = nullptr;
    AppSolidButton* download_ = nullptr;
    AppOutlinedButton* consent_ = nullptr;
    AppGlyph* consentState_ = nullptr;
    AppToggleButton* foreign_ = nullptr;
};

} // namespace his
