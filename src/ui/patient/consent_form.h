#pragma once

// The consent views. ConsentForm is the full form, a page of its own ("/consentForm") or the
// body of a dialog: the registration consent text, the date and the tick, two fields for a
// person signing on the patient's behalf, the signature pad, "Print" and "Save". PatientConsent
// is the compact view of one consent that the template forms embed: text, date, tick, and the
// pad while the tick is set. A save captures the view's card and closes it with the stored
// file's name; the capture is an owner-only temporary file, removed after the upload or with
// the view.

#include <functional>
#include <optional>
#include <string>

#include <QCoroTask>
#include <QWidget>

#include "core/app/registry/consent_controller.h"
#include "ui/common/modal_surface.h"

class QDate;
class QLabel;
class QStackedWidget;

namespace his {

class AppCheckbox;
class AppPainter;
class AppSolidButton;
class DefaultCard;
class SafeHtmlView;

// The closing of a consent view: the stored file's name after a save, nothing otherwise.
using ConsentClose = std::function<void(const std::optional<std::string>&)>;

// The capture and close steps both views share.
class ConsentViewBase : public QWidget, public ConsentView {
    Q_OBJECT
public:
    explicit ConsentViewBase(ConsentClose onClose, QWidget* parent = nullptr);
    ~ConsentViewBase() override;

    QString captureToFile() override;
    void releaseCapture(const QString& path) override;
    void closeView(const std::optional<std::string>& fileName) override;
    // The capture files now on disk (tests check that none stays).
    const QStringList& captures() const { return captures_; }

protected:
    // The area a save captures.
    virtual QWidget* capturedArea() = 0;
    // The 400 × 200 bordered box around a pad.
    static QWidget* signatureBox(AppPainter*& pad, QWidget* parent);
    // Shows today's date in the label, written by `text`, and again in each language switched to.
    void followDate(QLabel* label, QString (*text)(const QDate&));

private:
    ConsentClose onClose_;
    QStringList captures_;
};

class ConsentForm : public ConsentViewBase {
    Q_OBJECT
public:
    struct Options {
        bool isFilled = false;  // passed by the openers; changes nothing here
        ConsentClose onClose;   // none: the page is popped from the router
    };
    explicit ConsentForm(Options options, QWidget* parent = nullptr);

    ConsentFormController& controller() { return controller_; }
    DefaultCard* card() const { return card_; }
    AppPainter* pad() const { return pad_; }
    AppCheckbox* tick() const { return tick_; }
    SafeHtmlView* content() const { return content_; }
    // "Print": prints the first consent's text; nothing without one.
    QCoro::Task<void> print();

protected:
    QWidget* capturedArea() override;

private:
    void buildCard();
    QWidget* buildTitleRow();
    QWidget* buildAgreementRow();
    QWidget* buildSignatureRow();
    QWidget* buildButtons();
    void render();

    ConsentFormController controller_;
    QStackedWidget* stack_;
    DefaultCard* card_ = nullptr;
    QLabel* updated_ = nullptr;
    QLabel* date_ = nullptr;
    SafeHtmlView* content_ = nullptr;
    AppCheckbox* tick_ = nullptr;
    AppPainter* pad_ = nullptr;
};

// The full form in a dialog; answers the stored file's name, nothing when closed otherwise.
class ConsentFormDialog : public ModalSurface {
    Q_OBJECT
public:
    ConsentFormDialog(QWidget* parent, bool isFilled);
    ConsentForm* form() const { return form_; }
    static QCoro::Task<std::optional<std::string>> ask(QWidget* parent, bool isFilled);

protected:
    void hostResized(const QSize& size) override;

private:
    ConsentForm* form_;
};

class PatientConsent : public ConsentViewBase {
    Q_OBJECT
public:
    PatientConsent(std::optional<std::string> consentFormId, ConsentClose onClose = {}, QWidget* parent = nullptr);

    PatientConsentController& controller() { return controller_; }
    AppCheckbox* tick() const { return tick_; }
    QWidget* padBox() const { return padBox_; }
    AppPainter* pad() const { return pad_; }
    SafeHtmlView* content() const { return content_; }
    QLabel* dateLabel() const { return date_; }

protected:
    QWidget* capturedArea() override { return this; }

private:
    void render();

    PatientConsentController controller_;
    QWidget* loading_;
    SafeHtmlView* content_;
    QLabel* date_;
    AppCheckbox* tick_;
    QWidget* padBox_;
    AppPainter* pad_ = nullptr;
};

} // namespace his
