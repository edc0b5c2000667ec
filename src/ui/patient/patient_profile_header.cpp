/*
 * Draws the block above a patient record and runs its consent button. The constructor takes one
 * set of options and builds the photo stack, the id block and the button column once, so new data
 * needs a new header. The other buttons only pass presses to the owner's callbacks, while a
 * consent press awaits a document dialog, a form dialog or a pushed page, and reports a stored
 * file name afterwards. Those waits can outlive the widget, so coroutines that touch members after
 * one hold a QPointer to their object and test it first.
 */
#include "ui/patient/patient_profile_header.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/app/router.h"
#include "core/base/date_extensions.h"
#include "core/lookup/patient_provider.h"
#include "core/net/picture_cache.h"
#include "core/net/request_helper_factory.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_loading.h"
#include "ui/common/context_scope.h"
#include "ui/common/profile_image_upload.h"
#include "ui/patient/consent_form.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// Side of the square that holds ring and photo, in pixels. With a ring stroke of 16 on both sides
// the photo gets 140 - 2 * 16 = 108.
constexpr int kStackSize = 140;

// The category in bold white on the badge colour, with a light border.
class CategoryBadge : public QLabel {
public:
    // The badge is placed by hand and sits in no layout, so it must size itself here:
    // buildPhotoStack reads its width right after construction to align it to the right edge.
    CategoryBadge(const QString& text, QWidget* parent) : QLabel(text, parent) {
        setObjectName(QStringLiteral("profileCategory"));
        setAlignment(Qt::AlignCenter);
        setContentsMargins(theme::margins(theme::current().space.sm, theme::current().space.xxs));
        theme::follow(this, [this] {
            QFont font = theme::fontFor(theme::current(), theme::current().labelSmall);
            font.setBold(true);
            setFont(font);
        });
        adjustSize();
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const auto& t = theme::current();
        p.setPen(QPen(t.categoryBadgeBorder, 1));
        p.setBrush(t.categoryBadge);
        // A 1 pixel pen is centred on its path, so the half pixel inset keeps the whole border
        // inside the widget instead of clipping its outer half.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), t.radius.sm, t.radius.sm);
        // The painter must end before QLabel paints, because the base class opens its own painter
        // on this widget and Qt allows one active painter per device. The text then lands on top
        // of the badge colour.
        p.end();
        QLabel::paintEvent(event);
    }
};

// A block painted in the profile colour.
class ProfileBlock : public QWidget {
public:
    explicit ProfileBlock(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(theme::current().profileBlock);
        p.drawRoundedRect(rect(), theme::current().radius.sm, theme::current().radius.sm);
    }
};

// Caption or value on the profile colour. The text can be selected with the mouse, so the id can
// be copied; the font is set again through the theme, while the colour comes from the "role"
// property.
QLabel* lightLabel(const QString& text, const char* name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setProperty("role", QStringLiteral("profileBlockText"));  // its colour is the stylesheet's
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    theme::follow(label, [label] {
        theme::TextStyle style = theme::current().bodySmall;
        style.size = 12;
        label->setFont(theme::fontFor(theme::current(), style));
    });
    return label;
}

QString latestUpdate(const Patient& patient) {
    // A record that was never changed falls back to its creation date; with neither date the label
    // stays empty.
    const auto& when = patient.dateChanged ? patient.dateChanged : patient.dateCreated;
    if (!when) return {};
    return QString::fromStdString(DateTimeFormatting::toStringFormatted(*when, "yyyy-MM-dd HH:mm"));
}

} // namespace HIS_LOCAL
} // namespace

// The percentage is reduced to a share once, so painting and fraction() work on a value already
// held between 0 and 1.
CompletenessRing::CompletenessRing(double percentage, QWidget* parent)
    : QWidget(parent), fraction_(fractionOf(percentage)) {
    setObjectName(QStringLiteral("profileRing"));
    setAttribute(Qt::WA_TranslucentBackground);
}

double CompletenessRing::fractionOf(double percentage) {
    // The test is negated rather than written as "<= 0" because each comparison with NaN is false,
    // which would let NaN through to the arc. Examples: -5 gives 0, 45 gives 0.45 and 130 gives 1.
    if (!(percentage > 0)) return 0;  // also a percentage that is not a number
    return std::min(percentage / 100.0, 1.0);
}

void CompletenessRing::paintEvent(QPaintEvent*) {
    // With round caps even an arc of no length could leave a dot at the top, so an empty ring
    // paints nothing.
    if (fraction_ <= 0) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The pen is centred on the path, so the box shrinks by half the stroke, 8 pixels, on each
    // side to keep the full 16 pixel stroke within the widget.
    const qreal inset = kStroke / 2.0;
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    p.setPen(QPen(theme::current().profileRing, kStroke, Qt::SolidLine, Qt::RoundCap));
    // QPainter counts arc angles in sixteenths of a degree, from three o'clock and
    // counterclockwise. So 90 * 16 starts at the top and the negative span runs clockwise: a share
    // of 0.25 gives -1440, a quarter turn ending at three o'clock. A full ring is drawn as an
    // ellipse, which has no ends to cap.
    if (fraction_ >= 1) p.drawEllipse(box);
    else p.drawArc(box, 90 * 16, -int(fraction_ * 360 * 16));
}

// The pages are built before load() is called, since the task starts running inside that call and
// may switch pages before it returns.
ConsentDocumentDialog::ConsentDocumentDialog(QWidget* parent, QString fileName)
    : DivavEduvAlertDialog(parent, translate("Consent_form")) {
    setObjectName(QStringLiteral("consentDocumentDialog"));
    setBodyWidthFactor(0.8);
    stack_ = new QStackedWidget(this);
    spinner_ = new AppLoadingAnimation(40, 40, stack_);
    spinner_->setObjectName(QStringLiteral("consentDocumentLoading"));
    error_ = new AppGlyph(Glyph::errorOutline, 48, &theme::Tokens::danger, stack_);
    error_->setObjectName(QStringLiteral("consentDocumentError"));
    picture_ = new QLabel(stack_);
    picture_->setObjectName(QStringLiteral("consentDocumentPicture"));
    picture_->setAlignment(Qt::AlignCenter);
    // QStackedWidget shows the first page added to it, so the spinner has to come first to be what
    // the user sees while loading.
    for (QWidget* page : std::initializer_list<QWidget*>{spinner_, error_, picture_}) stack_->addWidget(page);
    addChild(stack_);
    load(documentUrl(fileName));
}

QUrl ConsentDocumentDialog::documentUrl(const QString& fileName) { return PictureCache::fileUrl(fileName); }

QCoro::Task<void> ConsentDocumentDialog::load(QUrl url) {
    // The dialog can be closed and destroyed during the download. The guard is tested straight
    // after the wait, before any member is used; the url is a parameter by value and lives in the
    // coroutine itself.
    QPointer<ConsentDocumentDialog> self(this);
    const std::optional<QByteArray> bytes = co_await PictureCache::load(url);
    if (!self) co_return;
    QPixmap pixmap;
    // Bytes that arrive but do not decode as an image end on the same error page as a failed
    // download.
    if (!bytes || !pixmap.loadFromData(*bytes)) {
        stack_->setCurrentWidget(error_);
        co_return;
    }
    // The picture may fill the body less a margin on both sides, and at least 1 pixel, so the
    // scaling never gets a zero or negative width. It is only ever shrunk: for 768 available
    // pixels a picture 2000 wide is scaled down, one 500 wide keeps its size.
    const int width = std::max(1, bodyWidth() - 2 * theme::current().space.lg);
    picture_->setPixmap(pixmap.width() > width ? pixmap.scaledToWidth(width, Qt::SmoothTransformation) : pixmap);
    stack_->setCurrentWidget(picture_);
}

QCoro::Task<void> ConsentDocumentDialog::present(QWidget* parent, QString fileName) {
    co_await showModal(new ConsentDocumentDialog(parent, std::move(fileName)));
}

// The parameter is moved into options_ first, so everything below must read options_ and not the
// emptied parameter.
PatientProfileHeader::PatientProfileHeader(Options options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)) {
    setObjectName(QStringLiteral("patientProfileHeader"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(theme::current().space.md);
    auto* title = new QLabel(options_.title, this);
    title->setObjectName(QStringLiteral("profileHeaderTitle"));
    theme::follow(title, [title] {
        title->setFont(theme::fontFor(theme::current(), theme::TextStyle{14, 600, 0}));
        QPalette palette = title->palette();
        palette.setColor(QPalette::WindowText, theme::current().profileTitle);
        title->setPalette(palette);
    });
    layout->addWidget(title);

    auto* row = new QHBoxLayout();
    row->setSpacing(theme::current().space.lg);
    auto* left = new QVBoxLayout();
    left->setSpacing(theme::current().space.sm);
    left->addWidget(buildPhotoStack(), 0, Qt::AlignLeft);
    // Without a patient, as in a new registration, there is no id block, and idBlock(),
    // patientId() and updated() stay null.
    if (options_.patient) left->addWidget(buildIdBlock(), 0, Qt::AlignLeft);
    left->addStretch(1);
    row->addLayout(left);
    row->addStretch(1);
    row->addWidget(buildActions(), 0, Qt::AlignTop | Qt::AlignRight);
    layout->addLayout(row);
}

// Ring, photo and badge overlap, so they are placed by coordinates in a fixed square instead of by
// a layout.
QWidget* PatientProfileHeader::buildPhotoStack() {
    auto* stack = new QWidget(this);
    stack->setObjectName(QStringLiteral("profilePhotoStack"));
    stack->setFixedSize(HIS_LOCAL::kStackSize, HIS_LOCAL::kStackSize);
    ring_ = new CompletenessRing(options_.percentage, stack);
    ring_->setGeometry(0, 0, HIS_LOCAL::kStackSize, HIS_LOCAL::kStackSize);
    // The photo sits inside the ring, so the ring stays in view.
    const int photoSize = HIS_LOCAL::kStackSize - 2 * CompletenessRing::kStroke;
    photo_ = new ProfileImageUpload(
        {.fileName = options_.patient ? QString::fromStdString(options_.patient->imagePath.value_or("")) : QString(),
         .onUploaded = options_.onPhoto,
         .size = photoSize,
         .editable = true,
         .camera = true},
        stack);
    photo_->setObjectName(QStringLiteral("profilePhoto"));
    photo_->setGeometry(CompletenessRing::kStroke, CompletenessRing::kStroke, photoSize, photoSize);
    if (options_.category && !options_.category->isEmpty()) {
        auto* badge = new HIS_LOCAL::CategoryBadge(*options_.category, stack);
        // Right-aligned in the top corner: a badge 50 wide starts at x = 90. It is raised so that
        // the photo and ring do not cover it.
        badge->move(HIS_LOCAL::kStackSize - badge->width(), 0);
        badge->raise();
    }
    return stack;
}

// Must be called only when options_.patient is set, because it is dereferenced without a test; the
// constructor checks this.
QWidget* PatientProfileHeader::buildIdBlock() {
    auto* block = new HIS_LOCAL::ProfileBlock(this);
    idBlock_ = block;
    block->setObjectName(QStringLiteral("profileIdBlock"));
    auto* layout = new QVBoxLayout(block);
    const auto& space = theme::current().space;
    layout->setContentsMargins(theme::margins(space.md, space.sm));
    layout->setSpacing(space.xs);
    const Patient& patient = *options_.patient;
    layout->addWidget(HIS_LOCAL::lightLabel(translate("Patient_id"), "profileIdCaption", block));
    patientId_ = HIS_LOCAL::lightLabel(QString::fromStdString(patient.code.value_or("")), "profileId", block);
    layout->addWidget(patientId_);
    layout->addWidget(HIS_LOCAL::lightLabel(translate("Latest_profile_update"), "profileUpdatedCaption", block));
    updated_ = HIS_LOCAL::lightLabel(HIS_LOCAL::latestUpdate(patient), "profileUpdated", block);
    layout->addWidget(updated_);
    return block;
}

// The foreign switch and the status button exist only when the options ask for them, so
// foreignSwitch() and statusButton() may return null. The download and consent buttons are always
// built.
QWidget* PatientProfileHeader::buildActions() {
    auto* column = new QWidget(this);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(theme::current().space.m);
    if (options_.showForeignSwitch) {
        foreign_ = new AppToggleButton(options_.isForeign, translate("Is_patient_foreign"), options_.onForeign, column);
        foreign_->setObjectName(QStringLiteral("profileForeign"));
        layout->addWidget(foreign_, 0, Qt::AlignRight);
    }
    if (options_.statusLabel) {
        status_ = new AppSolidButton(*options_.statusLabel, {}, column);
        status_->setObjectName(QStringLiteral("profileStatus"));
        status_->setColorRole(options_.redStatusButton ? &theme::Tokens::consentMissing : &theme::Tokens::statusLight);
        status_->setLabelRole(options_.redStatusButton ? &theme::Tokens::onConsentMissing : &theme::Tokens::onStatusLight);
        // The button expects a coroutine, so the plain callback is wrapped in one that finishes
        // without waiting. The callback is copied into the handler, and without a callback no
        // handler is set.
        if (options_.onStatus) status_->setOnPressed([action = options_.onStatus]() -> QCoro::Task<void> {
            action();
            co_return;
        });
        layout->addWidget(status_, 0, Qt::AlignRight);
    }
    download_ = new AppSolidButton(options_.downloadLabel, {}, column);
    download_->setObjectName(QStringLiteral("profileDownload"));
    download_->setColorRole(&theme::Tokens::profileBlock);
    download_->setLabelRole(&theme::Tokens::onProfileBlock);
    if (options_.onDownload) download_->setOnPressed([action = options_.onDownload]() -> QCoro::Task<void> {
        action();
        co_return;
    });
    layout->addWidget(download_, 0, Qt::AlignRight);

    auto* consentRow = new QWidget(column);
    auto* consentLayout = new QHBoxLayout(consentRow);
    consentLayout->setContentsMargins(0, 0, 0, 0);
    consentLayout->setSpacing(theme::current().space.sm);
    // One role colours the glyph, the border and the text, so the three cannot disagree about the
    // consent state.
    const auto role = options_.isConsent ? &theme::Tokens::consentGiven : &theme::Tokens::consentMissing;
    consentState_ = new AppGlyph(options_.isConsent ? Glyph::verified : Glyph::notVerified, 24, role, consentRow);
    consentState_->setObjectName(QStringLiteral("profileConsentState"));
    consent_ = new AppOutlinedButton(options_.consentLabel, [this] { onPressConsent(); }, consentRow);
    consent_->setObjectName(QStringLiteral("profileConsent"));
    consent_->setBorderRole(role);
    consent_->setTextRole(role);
    consentLayout->addWidget(consentState_);
    consentLayout->addWidget(consent_);
    layout->addWidget(consentRow, 0, Qt::AlignRight);
    return column;
}

// The flag travels as the text "true" or "false"; the ConsentForm page compares it with exactly
// "true".
QString PatientProfileHeader::consentRoute() const {
    return QStringLiteral("/consentForm?isFilled=") + (options_.isConsent ? QStringLiteral("true") : QStringLiteral("false"));
}

// Looks for the provider of an enclosing profile. Both the lookup result and the pointer it leads
// to may be null, and either means a pushed page; so does a header without a patient.
bool PatientProfileHeader::opensFormInDialog() const {
    if (!options_.patient) return false;
    PatientProvider* const* provider = findContext<PatientProvider*>(this);
    return provider && *provider && (*provider)->inDialog();
}

QCoro::Task<void> PatientProfileHeader::onPressConsent() {
    QPointer<PatientProfileHeader> self(this);
    // A copy, so the choice below does not depend on the header's options.
    const std::optional<Patient> patient = options_.patient;
    // Both the patient's own consent flag and a file name are needed. A patient who consented but
    // has no stored document goes on to the form.
    if (patient && patient->isConsent.value_or(false) && !patient->consentPdf.value_or("").empty()) {
        const QString name = QString::fromStdString(*patient->consentPdf);
        co_await ConsentDocumentDialog::present(window(), name);
        co_return;
    }
    std::optional<std::string> stored;
    if (opensFormInDialog()) {
        stored = co_await ConsentFormDialog::ask(window(), options_.isConsent);
    } else {
        AppProviders* providers = AppProviders::current();
        if (!providers) co_return;
        const QString route = consentRoute();
        const std::optional<QVariant> answer = co_await providers->app().router().push(route);
        // Only a text answer counts as a stored file name. Leaving the page without an answer, or
        // with another type, leaves stored empty and nothing is reported.
        if (answer && answer->typeId() == QMetaType::QString) stored = answer->toString().toStdString();
    }
    // The header may have been destroyed while the form was open, so self is tested before its
    // options are read.
    if (!self || !stored || !self->options_.onConsent) co_return;
    self->options_.onConsent(*stored);
}

} // namespace his

#include "moc_patient_profile_header.cpp"
