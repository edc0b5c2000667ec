#include "ui/day_service/day_service_finish_dialog.h"

#include <array>
#include <exception>
#include <optional>
#include <utility>

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "core/app/dialogs/day_service_dialogs.h"
#include "core/app/ui_ports.h"
#include "core/base/clock.h"
#include "core/base/notifier.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_check_tile.h"
#include "ui/common/app_choice_fields.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/dashboard/dashboard_cards.h"
#include "ui/common/drawing/app_painter.h"
#include "ui/common/drawing/image_utility.h"
#include "ui/common/drawing/signature_input.h"
#include "ui/common/flow_layout.h"
#include "ui/common/screen_ports.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

constexpr int kOutcomeWidth = 220;
constexpr int kBoardHeight = 200;
constexpr int kNameWidth = 160;
constexpr int kVitalWidth = 220;
constexpr double kTodayWidthShare = 0.6;  // three vital-sign cards to a row
constexpr int kVitalIcon = 24;
// What Save tells: only the drawing is kept; nothing is kept; the checklist is not kept.
constexpr const char* kDrawingKeptMessageKey = "Finish_drawing_saved_only";
constexpr const char* kNothingKeptMessageKey = "Finish_outcome_not_stored";
constexpr const char* kChecklistMessageKey = "Checklist_not_stored";
// Shown in place of the vital signs: the end-of-day check has no source for them yet.
constexpr const char* kNoValue = "—";

struct Vital {
    const char* titleKey;
    const char* picture;
};
constexpr std::array<Vital, 8> kVitals = {{
    {"Temperature", "assets/svg/appointments/calendar-appointment.svg"},
    {"Heart_rate", "assets/svg/appointments/patients.svg"},
    {"RR", "assets/svg/appointments/patients.svg"},
    {"AVPU", "assets/svg/appointments/emergency.svg"},
    {"BP", "assets/svg/appointments/emergency.svg"},
    {"Fi O2", "assets/svg/appointments/emergency.svg"},
    {"O2_saturation", "assets/svg/appointments/emergency.svg"},
    {"Pain", "assets/svg/appointments/emergency.svg"},
}};

QVBoxLayout* column(QWidget* box) {
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(theme::current().space.md);
    return layout;
}

QHBoxLayout* row(QWidget* box) {
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(theme::current().space.md);
    return layout;
}

QLabel* text(const QString& shown, QWidget* parent, Qt::Alignment align = Qt::AlignLeft) {
    auto* label = new QLabel(shown, parent);
    label->setWordWrap(true);
    label->setAlignment(align);
    return label;
}

// A "Description" field: the hint, no label, `lines` high.
AppInputField* description(QWidget* parent, int lines) {
    AppInputField::Options o;
    o.hintText = translate("Description");
    o.maxLines = lines;
    return new AppInputField(std::move(o), nullptr, parent);
}

AppPainter* board(QWidget* parent) {
    auto* pad = new AppPainter(parent);
    pad->setFixedHeight(kBoardHeight);
    return pad;
}

QString bold(const QString& shown) { return QStringLiteral("<b>") + shown.toHtmlEscaped() + QStringLiteral("</b>"); }

QCoro::Task<std::optional<bool>> openFinish(QWidget* parent, Json arguments) {
    Patient patient;
    if (arguments.is_object() && arguments.contains("patient") && arguments["patient"].is_object()) {
        try {
            patient = Patient::fromJson(arguments["patient"]);
        } catch (const std::exception&) {
            co_return std::nullopt;  // no patient to finish
        }
    }
    co_return co_await DayServiceFinishDialog::open(parent, std::move(patient));
}

} // namespace HIS_LOCAL
} // namespace

// --- the finish dialog

DayServiceFinishDialog::DayServiceFinishDialog(QWidget* parent, Patient patient, std::function<void()> onSaved)
    : DivavEduvAlertDialog(parent, translate("Finish_day_service")), provider_(std::move(patient)),
      onSaved_(std::move(onSaved)) {
    setObjectName(QStringLiteral("dayServiceFinishDialog"));
    QWidget* page = body();

    AppDropdown::Options look;
    look.width = HIS_LOCAL::kOutcomeWidth;
    look.canClear = false;
    look.selectedValue = QString::fromStdString(provider_.outcome());
    outcome_ = new AppDropdown(
        DayServiceFinishProvider::outcomeItems(),
        [this](const std::optional<QString>& value) {
            if (value) provider_.onChangeSelectedOption(value->toStdString());
        },
        look, nullptr, page);
    outcome_->setObjectName(QStringLiteral("dayServiceFinishOutcome"));
    addChild(outcome_);

    contacts_ = buildContacts(page);
    addChild(contacts_);
    description_ = HIS_LOCAL::description(page, 4);
    description_->setObjectName(QStringLiteral("dayServiceFinishDescription"));
    addChild(description_);
    refusal_ = buildRefusal(page);
    addChild(refusal_);
    board_ = HIS_LOCAL::board(page);
    board_->setObjectName(QStringLiteral("dayServiceFinishBoard"));
    addChild(board_);

    saveButton_ = new AppSolidButton(translate("Save"), [this] { return save(); });
    saveButton_->setObjectName(QStringLiteral("dayServiceFinishSave"));
    setActions({saveButton_});

    connect(&provider_, &DayServiceFinishProvider::changed, this, &DayServiceFinishDialog::render);
    render();
}

QWidget* DayServiceFinishDialog::buildContacts(QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("dayServiceFinishContacts"));
    auto* lines = HIS_LOCAL::column(box);
    for (const auto& contact : provider_.contactLines()) {
        auto* line = new QWidget(box);
        line->setObjectName(QStringLiteral("dayServiceFinishContact"));
        auto* layout = HIS_LOCAL::row(line);
        layout->addWidget(HIS_LOCAL::text(contact.text, line));
        auto* dial = new AppIconButton(Glyph::call, [this, phone = contact.phone] { call(phone); }, line);
        dial->setObjectName(QStringLiteral("dayServiceFinishCall"));
        dial->setToolTip(translate("Call"));
        layout->addWidget(dial);
        layout->addStretch(1);
        lines->addWidget(line);
    }
    return box;
}

QWidget* DayServiceFinishDialog::signatureRow(const QString& label, const QString& name, QWidget* parent) {
    auto* line = new QWidget(parent);
    auto* layout = HIS_LOCAL::row(line);
    layout->addWidget(HIS_LOCAL::text(label, line));
    auto* signature = new SignatureInput(name, line);
    signature->setObjectName(QStringLiteral("dayServiceFinishSignature_") + name);
    signatures_.push_back(signature);
    layout->addWidget(signature);
    AppInputField::Options o;
    o.hintText = translate("/нэр/");
    o.width = HIS_LOCAL::kNameWidth;
    o.maxLines = 1;
    layout->addWidget(new AppInputField(std::move(o), nullptr, line));
    layout->addStretch(1);
    return line;
}

QWidget* DayServiceFinishDialog::buildRefusal(QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("dayServiceFinishRefusal"));
    auto* lines = HIS_LOCAL::column(box);
    const auto& t = theme::current();
    lines->addWidget(HIS_LOCAL::text(translate("Эрүүл мэндийн сайдын 2019 оны 12 дугаар сарын 30-ны") + QLatin1Char('\n') +
                                         translate("өдрийн А/611 дүгээр тушаалын арваннэгдүгээр хавсралт") +
                                         QLatin1Char('\n') + translate("Эрүүл мэндийн бүртгэлийн маягт СТ1 Хавсралт-12"),
                                     box, Qt::AlignRight));
    auto* title = HIS_LOCAL::text(translate("ЭРҮҮЛ МЭНДИЙН ТУСЛАМЖ ҮЙЛЧИЛГЭЭНЭЭС ТАТГАЛЗСАН ТУХАЙ МЭДҮҮЛЭГ"), box,
                                  Qt::AlignHCenter);
    title->setFont(theme::fontFor(t, t.titleMedium));
    lines->addWidget(title);

    statement_ = HIS_LOCAL::text(
        translate("Refusal_statement")
            .toHtmlEscaped()
            .arg(HIS_LOCAL::bold(provider_.refusalLastName()), HIS_LOCAL::bold(provider_.refusalFirstName())),
        box);
    statement_->setTextFormat(Qt::RichText);
    statement_->setObjectName(QStringLiteral("dayServiceFinishStatement"));
    lines->addWidget(statement_);

    lines->addWidget(HIS_LOCAL::text(translate("Эрүүл мэндийн тусламж үйчилгээнээс татгалзаж буй шалтгаан:"), box));
    lines->addWidget(HIS_LOCAL::description(box, 2));
    lines->addWidget(HIS_LOCAL::text(
        translate("Эрүүл мэндийн тусламж үйлчилгээнээс татгалзснаар миний биед гарч болох хүндрэлүүдийн талаар дараах МЭДЭЭЛЛИЙГ БИ АВСАН"),
        box));
    const QStringList acknowledgements = DayServiceFinishProvider::acknowledgementTexts();
    for (int i = 0; i < acknowledgements.size(); ++i) {
        auto* tick = new AppCheckTile(acknowledgements[i], false, [this, i] {
            provider_.onChangeSelected2(i, !provider_.acknowledgements()[std::size_t(i)]);
        }, box);
        tick->setObjectName(QStringLiteral("dayServiceFinishAcknowledgement%1").arg(i));
        acknowledgementTicks_.push_back(tick);
        lines->addWidget(tick);
    }

    lines->addWidget(signatureRow(translate("Үйлчлүүлэгчийн гарын үсэг: "), QStringLiteral("customer_signature"), box));
    lines->addWidget(HIS_LOCAL::text(translate("Үйлчлүүлэгч гарын үсэг зурах эрх зүйн чадамжгүй бол:"), box));
    lines->addWidget(signatureRow(translate("Асран хамгаалагч/харгалзан дэмжигчийн") + QLatin1Char('\n') +
                                      translate("гарын үсэг: "),
                                  QStringLiteral("guardian_signature"), box));

    lines->addWidget(HIS_LOCAL::text(translate("Үйлчлүүлэгчтэй холбоотой эсэх: "), box));
    const QStringList reasons = DayServiceFinishProvider::reasonTexts();
    for (int i = 0; i < reasons.size(); ++i) {
        auto* tick = new AppCheckTile(reasons[i], false, [this, i] {
            provider_.onChangeSelectedReason(i, !provider_.reasons()[std::size_t(i)]);
        }, box);
        tick->setObjectName(QStringLiteral("dayServiceFinishReason%1").arg(i));
        reasonTicks_.push_back(tick);
        lines->addWidget(tick);
    }
    otherReason_ = HIS_LOCAL::description(box, 2);
    otherReason_->setObjectName(QStringLiteral("dayServiceFinishOtherReason"));
    lines->addWidget(otherReason_);

    lines->addWidget(HIS_LOCAL::text(translate("Хэрэв өвчтөн жирэмсэн тохиолдолд:"), box));
    lines->addWidget(HIS_LOCAL::text(
        translate("Миний эхнэр эмчийн зөвшөөрсөн хугацаанаас өмнө эмнэлгээс гарахыг би зөвшөөрч байна."), box));
    lines->addWidget(signatureRow(translate("Нөхрийн (асран хамгаалагч/харгалзан дэмжигч)") + QLatin1Char('\n') +
                                      translate("гарын үсэг: "),
                                  QStringLiteral("husband_signature"), box));
    lines->addWidget(HIS_LOCAL::text(
        translate("Хэрэв нөхөр (асран хамгаалагч/харгалзан дэмжигч) нь зөвшөөрөөгүй бол тайлбарлана уу"), box));
    lines->addWidget(HIS_LOCAL::description(box, 2));

    const DateTime today = Clock::today();
    auto* date = HIS_LOCAL::text(translate("Consent_date_line").arg(today.year()).arg(today.month()).arg(today.day()),
                                 box, Qt::AlignHCenter);
    date->setObjectName(QStringLiteral("dayServiceFinishDate"));
    lines->addWidget(date);
    return box;
}

void DayServiceFinishDialog::render() {
    const QString outcome = QString::fromStdString(provider_.outcome());
    const DropdownItem* shown = outcome_->shownOption();
    if (!shown || shown->value != outcome) outcome_->setSelectedValue(outcome);
    contacts_->setVisible(provider_.showsContacts());
    description_->setVisible(provider_.showsDescription());
    refusal_->setVisible(provider_.showsRefusal());
    board_->setVisible(provider_.showsBoard());
    for (std::size_t i = 0; i < acknowledgementTicks_.size(); ++i)
        acknowledgementTicks_[i]->box()->setValue(provider_.acknowledgements()[i]);
    for (std::size_t i = 0; i < reasonTicks_.size(); ++i) reasonTicks_[i]->box()->setValue(provider_.reasons()[i]);
    otherReason_->setVisible(provider_.showsOtherReason());
    saveButton_->setButtonEnabled(!saving_);
}

void DayServiceFinishDialog::call(const QString& phone) {
    if (const std::optional<QString> error = DayServiceFinishProvider::call(phone)) Notifier::error(*error);
}

QCoro::Task<void> DayServiceFinishDialog::save() {
    if (saving_) co_return;
    saving_ = true;
    render();
    provider_.setDrawing(board_->points());
    const bool keepsDrawing = provider_.showsBoard();
    QPointer<DayServiceFinishDialog> self(this);
    DayServiceFinishProvider::DrawingWriter writer = [](DrawingPoints points) {
        return ImageUtility::saveImage(std::move(points));
    };
    const DayServiceFinishProvider::SaveResult result = co_await provider_.save(std::move(writer));
    if (!self) co_return;
    saving_ = false;
    render();
    if (keepsDrawing && !result.drawingKept) {
        const QString message = result.write.error;
        (void)Ports::popup().error(message);
        co_return;
    }
    const auto onSaved = onSaved_;
    if (onSaved) onSaved();
    leave(QVariant(true));
    Ports::popup().info(QString::fromLatin1(keepsDrawing ? HIS_LOCAL::kDrawingKeptMessageKey
                                                         : HIS_LOCAL::kNothingKeptMessageKey));
}

QCoro::Task<std::optional<bool>> DayServiceFinishDialog::open(QWidget* parent, Patient patient,
                                                               std::function<void()> onSaved) {
    auto* dialog = new DayServiceFinishDialog(parent, std::move(patient), std::move(onSaved));
    dialog->setBarrierDismissible(true);
    return showModalBool(dialog);
}

// --- the end-of-day dialog

DayServiceFinishTodayDialog::DayServiceFinishTodayDialog(QWidget* parent, std::function<void()> onSaved)
    : DivavEduvAlertDialog(parent, translate("Finish_today")), onSaved_(std::move(onSaved)) {
    setObjectName(QStringLiteral("dayServiceFinishTodayDialog"));
    setBodyWidthFactor(HIS_LOCAL::kTodayWidthShare);
    QWidget* page = body();
    const auto& t = theme::current();

    auto* heading = HIS_LOCAL::text(translate("Vital_signs"), page);
    heading->setFont(theme::fontFor(t, t.titleMedium));
    addChild(heading);
    auto* cards = new QWidget(page);
    cards->setObjectName(QStringLiteral("dayServiceFinishTodayVitals"));
    auto* flow = new FlowLayout(cards, t.space.lg, t.space.lg);
    InfoCardStyle style;  // three to a row
    style.width = HIS_LOCAL::kVitalWidth;
    style.iconSize = HIS_LOCAL::kVitalIcon;
    style.wrapTitle = true;
    for (const auto& vital : HIS_LOCAL::kVitals) {
        auto* card = new InfoCard(translate(vital.titleKey), QString::fromLatin1(vital.picture),
                                  QString::fromUtf8(HIS_LOCAL::kNoValue), QString(), style, cards);
        vitals_.push_back(card);
        flow->addWidget(card);
    }
    addChild(cards);

    const QStringList texts = DayServiceFinishTodayProvider::rowTexts();
    for (int i = 0; i < texts.size(); ++i) {
        auto* tick = new AppCheckTile(texts[i], false, [this, i] {
            if (i == 0) provider_.toggleCheckAll(!provider_.isAllSelected());
            else provider_.onChangeSelected(i - 1, !provider_.ticks()[std::size_t(i - 1)]);
        }, page);
        tick->setObjectName(QStringLiteral("dayServiceFinishTodayCheck%1").arg(i));
        rows_.push_back(tick);
        addChild(tick);
    }
    board_ = HIS_LOCAL::board(page);
    board_->setObjectName(QStringLiteral("dayServiceFinishTodayBoard"));
    addChild(board_);

    auto* saveButton = new AppSolidButton(translate("Save"), [this]() -> QCoro::Task<void> {
        save();
        co_return;
    });
    saveButton->setObjectName(QStringLiteral("dayServiceFinishTodaySave"));
    setActions({saveButton});

    connect(&provider_, &DayServiceFinishTodayProvider::changed, this, &DayServiceFinishTodayDialog::render);
    render();
}

void DayServiceFinishTodayDialog::render() {
    rows_.front()->box()->setValue(provider_.isAllSelected());
    for (std::size_t i = 1; i < rows_.size(); ++i) rows_[i]->box()->setValue(provider_.ticks()[i - 1]);
}

void DayServiceFinishTodayDialog::save() {
    provider_.save();
    const auto onSaved = onSaved_;
    if (onSaved) onSaved();
    leave(QVariant(true));
    Ports::popup().info(QString::fromLatin1(HIS_LOCAL::kChecklistMessageKey));
}

QCoro::Task<std::optional<bool>> DayServiceFinishTodayDialog::open(QWidget* parent, std::function<void()> onSaved) {
    auto* dialog = new DayServiceFinishTodayDialog(parent, std::move(onSaved));
    dialog->setBarrierDismissible(true);
    return showModalBool(dialog);
}

void registerDayServiceFinishDialogs(DialogRegistry& dialogs) {
    dialogs.add(day_service_dialogs::kFinish,
                [](QWidget* parent, const Json& arguments) { return HIS_LOCAL::openFinish(parent, arguments); });
    dialogs.add(day_service_dialogs::kFinishToday, [](QWidget* parent, const Json&) {
        return DayServiceFinishTodayDialog::open(parent);
    });
}

} // namespace his

#include "moc_day_service_finish_dialog.cpp"
