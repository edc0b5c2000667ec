/*
 * Lets the user fetch a citizen's record in two steps: request a confirmation code, then enter it.
 * CitizenDataController holds the state and does the requests; this dialog is its view. Edits go
 * to the controller, its changed signal runs render(), and render() writes the whole state back
 * into the widgets. A fetched patient travels through the callback, and open() also keeps a copy
 * to return once the dialog has ended.
 */
#include "ui/patient/get_info_from_hur_dialog.h"

#include <memory>

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/patient/patient.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_choice_fields.h"
#include "ui/common/app_loading.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/popup_factory.h"
#include "ui/common/text_controller.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

constexpr int kLoadingHeight = 200;
constexpr int kPhoneDigits = 8;

// The same key supplies both the label and the hint, while name is only the object name and is not
// translated.
AppFormField* textField(const char* key, TextController* controller, InputFormatters formatters, const char* name) {
    AppFormField::Options o;
    o.label = translate(key);
    o.hintText = translate(key);
    o.controller = controller;
    o.inputFormatters = std::move(formatters);
    auto* field = new AppFormField(std::move(o));
    field->setObjectName(QLatin1String(name));
    return field;
}

// Hands the patient on and keeps it in `fetched`.
CitizenDataController::Fetched keeping(std::shared_ptr<std::optional<Patient>> fetched,
                                       CitizenDataController::Fetched onFetched) {
    // The patient goes into shared storage, since open() reads it after the dialog has ended. It
    // is stored before the caller's callback runs, and that callback may be empty.
    return [fetched = std::move(fetched), onFetched = std::move(onFetched)](const Patient& patient) {
        *fetched = patient;
        if (onFetched) onFetched(patient);
    };
}

} // namespace HIS_LOCAL
} // namespace

// The first text controller starts from controller_.nationalityId(), so controller_ must be
// declared before it in the class. The controller also receives this dialog as its view while the
// dialog is still being built, when no fields exist yet.
GetInfoFromHurDialog::GetInfoFromHurDialog(QWidget* parent, CitizenDataController::Fetched onFetched,
                                           std::optional<QString> nationalityId, std::optional<QString> civilId)
    : ModalSurface(parent), controller_(*this, std::move(onFetched), std::move(nationalityId), std::move(civilId)),
      nationalityId_(new TextController(controller_.nationalityId(), this)), phone_(new TextController({}, this)),
      code_(new TextController({}, this)) {
    setObjectName(QStringLiteral("getInfoFromHurDialog"));
    setBarrierDismissible(false);
    const auto& t = theme::current();
    panelLayout()->setContentsMargins(theme::margins(t.space.xl));
    pages_ = new QStackedWidget;
    pages_->setObjectName(QStringLiteral("hurPages"));
    // Both pages share one fixed size, so the panel does not jump when the form gives way to the
    // loading animation.
    pages_->setFixedSize(kContentWidth, kContentHeight);
    // The order sets the page numbers render() uses: 0 for the form, 1 for loading. The form page
    // must also exist before the connections below, because building it creates the fields they
    // listen to.
    pages_->addWidget(buildFormPage());
    pages_->addWidget(buildLoadingPage());
    panelLayout()->addWidget(pages_);

    // Each edit as the filters kept it.
    connect(nationalityField_->editor(), &FieldEditor::userEdited, this,
            [this](const QString& v) { controller_.setNationalityId(v); });
    connect(phoneField_->editor(), &FieldEditor::userEdited, this, [this](const QString& v) { controller_.setPhone(v); });
    connect(codeField_->editor(), &FieldEditor::userEdited, this, [this](const QString& v) { controller_.setCode(v); });
    connect(&controller_, &CitizenDataController::changed, this, &GetInfoFromHurDialog::render);
    // Closed in any way: the code goes and a running request is ignored.
    connect(this, &ModalSurface::settled, this, [this] {
        controller_.leave();
        code_->clear();
    });
    // Fills in what the builders left open, such as the text of the next button and which fields
    // are visible.
    render();
}

GetInfoFromHurDialog::~GetInfoFromHurDialog() {
    // The surface reports its end from its own destructor, after this part has gone.
    QObject::disconnect(this, nullptr, this, nullptr);
    // The handler for the settled signal has just been disconnected, so the controller is told
    // here instead. This also covers a dialog destroyed without having been closed; otherwise a
    // late answer could reach a view that no longer exists.
    controller_.leave();
}

// Returns the last patient handed over, however the dialog was closed, or nothing if none was
// fetched. The caller's own callback still runs at the moment of the fetch, before this returns.
QCoro::Task<std::optional<Patient>> GetInfoFromHurDialog::open(QWidget* parent, CitizenDataController::Fetched onFetched,
                                                               std::optional<QString> nationalityId,
                                                               std::optional<QString> civilId) {
    auto fetched = std::make_shared<std::optional<Patient>>();
    co_await showModal(new GetInfoFromHurDialog(parent, HIS_LOCAL::keeping(fetched, std::move(onFetched)),
                                                std::move(nationalityId), std::move(civilId)));
    co_return *fetched;
}

// Creates the fields and buttons that the constructor connects and render() updates, so it has to
// run before both. What depends on the current step is left to render().
QWidget* GetInfoFromHurDialog::buildFormPage() {
    const auto& t = theme::current();
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("hurFormPage"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(t.space.md);

    auto* title = new QLabel(translate("Please_enter_rdNumber"));
    title->setObjectName(QStringLiteral("hurTitle"));
    title->setFont(theme::fontFor(t, t.titleMedium));
    column->addWidget(title);

    nationalityField_ = HIS_LOCAL::textField("National_ID", nationalityId_, {}, "hurNationalId");
    column->addWidget(nationalityField_);
    AppRadioGroup::Options radio;
    radio.label = translate("Confirmation_type");
    // The choice starts from the controller's channel, and a click is reported back to the
    // controller, so the group does not decide the channel by itself.
    channel_ = new AppRadioGroup(
        true, CitizenDataController::channelOptions(),
        [this](const std::optional<QString>& v) {
            controller_.chooseChannel(v);
            render();  // a click on the chosen option keeps it chosen
        },
        controller_.channel(), radio);
    channel_->setObjectName(QStringLiteral("hurChannel"));
    column->addWidget(channel_);
    phoneField_ = HIS_LOCAL::textField("Phone", phone_, {phoneFormatter(HIS_LOCAL::kPhoneDigits)}, "hurPhone");
    column->addWidget(phoneField_);
    codeField_ = HIS_LOCAL::textField("Confirmation_code", code_, {}, "hurCode");
    column->addWidget(codeField_);
    column->addStretch(1);

    auto* back = new AppOutlinedButton(translate("Back"), [this] { leave(); });
    back->setObjectName(QStringLiteral("hurBack"));
    // Created without text because its caption depends on the step; render() sets it to "Continue"
    // or "Confirm".
    next_ = new AppSolidButton(QString(), [this]() -> QCoro::Task<void> {
        // The step is looked up at each click, not when the button is built. The first click
        // requests the code; once codeSent() is true, the same button confirms it. The task is
        // returned so that the button receives the running request.
        return controller_.codeSent() ? controller_.confirm() : controller_.onFetchXyp();
    });
    next_->setObjectName(QStringLiteral("hurNext"));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(t.space.md);
    buttons->addWidget(back, 1);
    buttons->addWidget(next_, 1);
    column->addLayout(buttons);
    return page;
}

// Equal stretches above and below keep the animation in the middle of a page as large as the form.
QWidget* GetInfoFromHurDialog::buildLoadingPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("hurLoadingPage"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->addStretch(1);
    column->addWidget(new AppLoadingAnimation(kContentWidth, HIS_LOCAL::kLoadingHeight), 0, Qt::AlignCenter);
    column->addStretch(1);
    return page;
}

// Brings every changeable widget in line with the controller and can be run at any time. Before a
// code is sent, the number, channel and phone can be edited, the code field is hidden and the
// button says "Continue". Afterwards those three are locked, so the code still belongs to the
// details it was requested with, the code field appears and the button says "Confirm".
void GetInfoFromHurDialog::render() {
    const bool locked = controller_.codeSent();
    pages_->setCurrentIndex(controller_.isLoading() ? 1 : 0);
    // Edits have already been passed to the controller, so writing its value back keeps what the
    // user typed and also shows a value the controller changed itself.
    nationalityId_->setText(controller_.nationalityId());
    nationalityField_->editor()->setEditable(!locked);
    channel_->setValue(controller_.channel());
    channel_->setEnabled(!locked);
    // Depends on the chosen channel, not on the step. The text below is written even while the
    // field is hidden, so it is up to date when the field returns.
    phoneField_->setVisible(controller_.usesPhone());
    phoneField_->editor()->setEditable(!locked);
    phone_->setText(controller_.phone());
    codeField_->setVisible(locked);
    code_->setText(controller_.code());
    next_->setText(translate(locked ? "Confirm" : "Continue"));
}

// Hands the popup's task back, so the caller can wait for it before going on.
QCoro::Task<void> GetInfoFromHurDialog::showError(const QString& text) { return PopupFactory::showError(this, text); }

// Ends the wait in open(). Only the closing flag is passed here; the patient has its own way out
// through the callback.
void GetInfoFromHurDialog::closeDialog() { leave(true); }

} // namespace his

#include "moc_get_info_from_hur_dialog.cpp"
