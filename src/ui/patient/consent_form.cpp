/*
 * Shows a consent text with an agreement tick and a signature pad in two views: ConsentForm, a
 * page or dialog with print and save buttons, and PatientConsent, which has neither button. Both
 * derive from ConsentViewBase, which closes the view, keeps the date current and turns an area of
 * the view into a PNG file. Input goes to controller_, whose changed signal brings its state back
 * through render(). The widgets must exist before followDate() and the first render() use them,
 * and getConsent() comes last, so that its results reach a finished view.
 */
#include "ui/patient/consent_form.h"

#include <QBuffer>
#include <QDate>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/app/router.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_choice_fields.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_loading.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/app_widgets.h"
#include "ui/common/default_card.h"
#include "ui/common/drawing/app_painter.h"
#include "ui/common/drawing/capture_files.h"
#include "ui/patient/consent_print.h"
#include "ui/common/safe_html_view.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

QLabel* label(const QString& text, const theme::TextStyle& style, QWidget* parent) {
    auto* out = new QLabel(text, parent);
    out->setFont(theme::fontFor(theme::current(), style));
    return out;
}

// The tick with its caption, after the date.
QWidget* agreement(QLabel*& date, AppCheckbox*& tick, ConsentSigning& signing, QWidget* parent) {
    // date and tick are handed back through the reference parameters; the date label stays empty
    // until followDate() fills it.
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(theme::current().space.sm);
    date = label(QString(), theme::current().bodyMedium, row);
    date->setObjectName(QStringLiteral("consentDate"));
    // signing is captured by reference, so it must still exist whenever the tick is used; both
    // callers pass their own controller_.
    tick = new AppCheckbox(false, [&signing](bool value) { signing.setAccepted(value); }, {}, row);
    tick->setObjectName(QStringLiteral("consentAgree"));
    layout->addWidget(date);
    layout->addWidget(tick);
    layout->addWidget(label(translate("Agree_privacy_policy"), theme::current().bodyMedium, row));
    layout->addStretch(1);
    return row;
}

// Runs the router's pop for a form shown as a page.
void popPage(const std::optional<std::string>& fileName) {
    AppProviders* providers = AppProviders::current();
    if (!providers) return;
    // An absent file name becomes a pop without a value, kept apart from a pop with an empty name.
    std::optional<QVariant> value;
    if (fileName) value = QVariant(QString::fromStdString(*fileName));
    providers->app().router().pop(std::move(value));
}

} // namespace HIS_LOCAL
} // namespace

ConsentViewBase::ConsentViewBase(ConsentClose onClose, QWidget* parent) : QWidget(parent), onClose_(std::move(onClose)) {}

ConsentViewBase::~ConsentViewBase() {
    // Captures already given back through releaseCapture() are off this list, so only the
    // leftovers are removed here.
    for (const QString& path : captures_) removeCapture(path);
}

// Grabs the area, encodes it as PNG in memory and writes that to a file. A failing step gives an
// empty path, so callers must check for it; a written file is recorded in captures_ and kept until
// releaseCapture() or the destructor.
QString ConsentViewBase::captureToFile() {
    QWidget* area = capturedArea();
    if (!area) return {};
    const QImage image = area->grab().toImage();
    if (image.isNull()) return {};
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) return {};
    const QString path = writeCapture(png, QStringLiteral("consent"), this);
    if (!path.isEmpty()) captures_ << path;
    return path;
}

void ConsentViewBase::releaseCapture(const QString& path) {
    removeCapture(path);
    // Taken off the list so that the destructor does not remove it a second time.
    captures_.removeAll(path);
}

void ConsentViewBase::closeView(const std::optional<std::string>& fileName) {
    // A given callback replaces the router: ConsentFormDialog closes itself this way, while a view
    // without one is popped as a page.
    if (onClose_) onClose_(fileName);
    else HIS_LOCAL::popPage(fileName);
}

// Fills the label now and again whenever the app provider reports a change; without providers it
// is filled just once. The connection ends with this view, and the weak pointer covers a label
// deleted earlier.
void ConsentViewBase::followDate(QLabel* label, QString (*text)(const QDate&)) {
    const QPointer<QLabel> shown(label);
    const auto show = [shown, text] {
        if (shown) shown->setText(text(ConsentText::today()));
    };
    show();
    if (AppProviders* providers = AppProviders::current()) connect(&providers->app(), &AppProvider::changed, this, show);
}

QWidget* ConsentViewBase::signatureBox(AppPainter*& pad, QWidget* parent) {
    auto* box = new QFrame(parent);
    box->setObjectName(QStringLiteral("consentSignatureBox"));
    box->setFrameShape(QFrame::Box);
    box->setFixedSize(400, 200);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(1, 1, 1, 1);
    pad = new AppPainter(box);
    pad->setObjectName(QStringLiteral("consentPad"));
    layout->addWidget(pad);
    return box;
}

ConsentForm::ConsentForm(Options options, QWidget* parent)
    : ConsentViewBase(std::move(options.onClose), parent), controller_(*this, this) {
    setObjectName(QStringLiteral("consentForm"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(theme::margins(theme::current().space.lg));
    stack_ = new QStackedWidget(this);
    layout->addWidget(stack_);
    // render() picks the pages by number, so the loading mark must be added first, as page 0, and
    // the card from buildCard() second, as page 1.
    auto* loading = new AppLoadingAnimation(200, 200, stack_);
    loading->setObjectName(QStringLiteral("consentLoading"));
    stack_->addWidget(loading);
    // Creates date_, tick_, content_ and updated_, which followDate() and render() use right
    // after.
    buildCard();
    followDate(date_, &ConsentText::formDate);
    connect(&controller_, &ConsentSigning::changed, this, &ConsentForm::render);
    render();
    controller_.getConsent();
}

void ConsentForm::buildCard() {
    auto* column = new QWidget();
    auto* layout = new QVBoxLayout(column);
    const auto& space = theme::current().space;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(space.m);
    // The row builders return widgets without a parent; adding them to this layout makes them
    // children of column.
    layout->addWidget(buildTitleRow());
    content_ = new SafeHtmlView(column);
    content_->setObjectName(QStringLiteral("consentContent"));
    layout->addWidget(content_);
    layout->addWidget(new AppDivider(1, column));
    layout->addWidget(buildAgreementRow());
    layout->addWidget(new AppDivider(1, column));
    auto* signature = HIS_LOCAL::label(translate("Signature"), theme::current().titleMedium, column);
    signature->setObjectName(QStringLiteral("consentSignatureTitle"));
    layout->addWidget(signature);
    layout->addWidget(new AppDivider(1, column));
    layout->addWidget(buildSignatureRow());
    layout->addWidget(buildButtons());
    card_ = new DefaultCard(column, {}, {}, theme::margins(space.lg));
    card_->setObjectName(QStringLiteral("consentCard"));
    auto* scroll = new QScrollArea(stack_);
    scroll->setObjectName(QStringLiteral("consentScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(card_);
    stack_->addWidget(scroll);
}

QWidget* ConsentForm::buildTitleRow() {
    auto* row = new QWidget();
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* close = new AppIconButton(Glyph::clear, [this] { closeView(std::nullopt); }, row);
    close->setObjectName(QStringLiteral("consentClose"));
    layout->addWidget(close);
    auto* title = HIS_LOCAL::label(translate("Consent_form"), theme::current().titleLarge, row);
    title->setObjectName(QStringLiteral("consentTitle"));
    layout->addWidget(title);
    layout->addStretch(1);
    updated_ = HIS_LOCAL::label(QString(), theme::current().bodySmall, row);
    updated_->setObjectName(QStringLiteral("consentUpdated"));
    updated_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(updated_);
    return row;
}

QWidget* ConsentForm::buildAgreementRow() { return HIS_LOCAL::agreement(date_, tick_, controller_, nullptr); }

QWidget* ConsentForm::buildSignatureRow() {
    auto* row = new QWidget();
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(theme::current().space.xl);
    auto* fields = new QWidget(row);
    auto* fieldLayout = new QVBoxLayout(fields);
    fieldLayout->setContentsMargins(0, 0, 0, 0);
    // Changes go straight to the controller and render() does not write them back, so the relation
    // and family member fields hold their own text.
    auto* relation = new AppInputField(
        {.label = translate("Relation"), .hintText = translate("Relation"), .width = 300,
         .onChanged = [this](const QString& text) { controller_.setRelation(text); }},
        nullptr, fields);
    relation->setObjectName(QStringLiteral("consentRelation"));
    auto* member = new AppInputField(
        {.label = translate("Family_member"), .hintText = translate("Family_member"), .width = 300,
         .onChanged = [this](const QString& text) { controller_.setFamilyMember(text); }},
        nullptr, fields);
    member->setObjectName(QStringLiteral("consentFamilyMember"));
    fieldLayout->addWidget(relation);
    fieldLayout->addWidget(member);
    fieldLayout->addStretch(1);
    layout->addWidget(fields);
    layout->addWidget(signatureBox(pad_, row), 0, Qt::AlignTop);
    layout->addStretch(1);
    return row;
}

QWidget* ConsentForm::buildButtons() {
    auto* row = new QWidget();
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // The local name print hides the method inside the lambda, so the call needs this->.
    auto* print = new AppSolidButton(translate("Print"), [this]() { return this->print(); }, row);
    print->setObjectName(QStringLiteral("consentPrint"));
    auto* save = new AppSolidButton(translate("Save"), [this]() { return controller_.save(); }, row);
    save->setObjectName(QStringLiteral("consentSave"));
    layout->addWidget(print);
    layout->addWidget(save);
    layout->addStretch(1);
    return row;
}

QCoro::Task<void> ConsentForm::print() {
    if (!pad_ || !controller_.hasContent()) co_return;
    // Before :: only namespaces and types are looked up, so print names the namespace here and not
    // this method.
    co_await print::printConsent(controller_.printChunks());
}

// The whole card is captured, title row and buttons included, and also the parts scrolled out of
// view, since grab() renders the full widget.
QWidget* ConsentForm::capturedArea() { return card_; }

void ConsentForm::render() {
    stack_->setCurrentIndex(controller_.loading() ? 0 : 1);
    updated_->setText(translate("Latest_updated_date") + QStringLiteral(" : ") + controller_.latestUpdated());
    content_->setVisible(controller_.hasContent());
    // The content is set even while hidden, so an old text does not linger once the controller has
    // none.
    content_->setContent(controller_.contentHtml());
    tick_->setValue(controller_.accepted());
}

ConsentFormDialog::ConsentFormDialog(QWidget* parent, bool isFilled) : ModalSurface(parent) {
    setObjectName(QStringLiteral("consentFormDialog"));
    // The form's close callback becomes the dialog's answer: a file name is passed on as text,
    // none leaves without a value.
    form_ = new ConsentForm({.isFilled = isFilled, .onClose = [this](const std::optional<std::string>& fileName) {
                                 if (fileName) leave(QVariant(QString::fromStdString(*fileName)));
                                 else leave();
                             }},
                            panel());
    panelLayout()->addWidget(form_);
}

void ConsentFormDialog::hostResized(const QSize& size) {
    // 80% of the host's width and 90% of its height: 1000 × 800 gives 800 × 720. The lower bound
    // of 1 keeps a tiny or empty host from giving a zero size.
    panel()->setFixedSize(qMax(1, int(size.width() * 0.8)), qMax(1, int(size.height() * 0.9)));
}

QCoro::Task<std::optional<std::string>> ConsentFormDialog::ask(QWidget* parent, bool isFilled) {
    const std::optional<QVariant> answer = co_await showModal(new ConsentFormDialog(parent, isFilled));
    // Closing without a result stays nullopt and is not turned into an empty file name.
    if (!answer) co_return std::nullopt;
    co_return answer->toString().toStdString();
}

PatientConsent::PatientConsent(std::optional<std::string> consentFormId, ConsentClose onClose, QWidget* parent)
    : ConsentViewBase(std::move(onClose), parent), controller_(*this, std::move(consentFormId), this) {
    setObjectName(QStringLiteral("patientConsent"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(theme::current().space.m);
    loading_ = new AppLoadingAnimation(120, 120, this);
    loading_->setObjectName(QStringLiteral("consentLoading"));
    layout->addWidget(loading_);
    content_ = new SafeHtmlView(this);
    content_->setObjectName(QStringLiteral("consentContent"));
    layout->addWidget(content_);
    layout->addWidget(new AppDivider(1, this));
    layout->addWidget(HIS_LOCAL::agreement(date_, tick_, controller_, this));
    followDate(date_, &ConsentText::embeddedDate);
    layout->addWidget(new AppDivider(1, this));
    padBox_ = signatureBox(pad_, this);
    layout->addWidget(padBox_);
    connect(&controller_, &ConsentSigning::changed, this, &PatientConsent::render);
    render();
    controller_.getConsent();
}

void PatientConsent::render() {
    // Unlike ConsentForm, which switches pages, the loading mark shares one layout with the rest,
    // so the date and the tick stay visible during loading.
    loading_->setVisible(controller_.loading());
    const auto& consent = controller_.consent();
    // The text shows once loading has ended with a consent; a consent without content still shows,
    // as an empty view.
    content_->setVisible(!controller_.loading() && consent.has_value());
    content_->setContent(consent ? QString::fromStdString(consent->content.value_or("")) : QString());
    tick_->setValue(controller_.accepted());
    // The controller decides whether the pad shows; the whole box is hidden, so its frame does not
    // stay behind empty.
    padBox_->setVisible(controller_.showsPad());
}

} // namespace his

#include "moc_consent_form.cpp"
