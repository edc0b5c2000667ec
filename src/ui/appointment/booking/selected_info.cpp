/*
 * Four panels show what has been picked for a booking: a doctor, a device, a location or a
 * service. Each is filled once, in its constructor, from an optional record; the code here has no
 * way to change the record afterwards, so a new selection needs a new panel. A missing record
 * leaves captions with empty values instead of removing them. Styling goes through callbacks given
 * to theme::follow, and the service panel's checkboxes report to the caller's own callbacks.
 */
#include "ui/appointment/booking/selected_info.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/store/number_extensions.h"
#include "core/store/translator.h"
#include "ui/common/app_choice_fields.h"
#include "ui/common/app_widgets.h"
#include "ui/common/elided_label.h"
#include "ui/theme/appointment_palette.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

QString text(const std::optional<std::string>& value) { return QString::fromStdString(value.value_or("")); }

QLabel* label(const QString& text, const char* name, QWidget* parent) {
    auto* shown = new QLabel(text, parent);
    shown->setObjectName(QString::fromLatin1(name));
    return shown;
}

// Heavy type, optionally in the brand's dark blue.
void heavy(QLabel* label, bool brand) {
    // The callback reads theme::current() inside its body and captures no theme value, so each run
    // takes the theme of that moment. Text and object name are not touched.
    theme::follow(label, [label, brand] {
        const auto& t = theme::current();
        label->setFont(theme::fontFor(t, t.titleMedium));
        // Without brand only the font is set and the label keeps the text colour it has.
        if (!brand) return;
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, t.primaryTone);
        label->setPalette(pal);
    });
}

void pad(QBoxLayout* layout, const std::optional<QMargins>& padding) {
    // A default QMargins is zero on all four sides, so no padding given means no margins, not the
    // style's usual ones.
    layout->setContentsMargins(padding.value_or(QMargins()));
}

QString money(const Money& amount) { return QString::fromStdString(CurrencyFormatting::toCurrency(amount, "₮")); }

} // namespace HIS_LOCAL
} // namespace

SelectedDoctorInfo::SelectedDoctorInfo(const std::optional<Practitioner>& practitioner, std::optional<Money> fee,
                                       Qt::Alignment alignment, std::optional<QMargins> padding, QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("selectedDoctorInfo"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new AppDivider(1, this));
    auto* row = new QHBoxLayout;
    HIS_LOCAL::pad(row, padding);
    row->setAlignment(alignment);
    outer->addLayout(row);
    outer->addWidget(new AppDivider(1, this));

    AppCircleAvatar::Options look;
    // Without a practitioner, or without a picture, the avatar is given an empty path.
    look.image = HIS_LOCAL::text(practitioner ? practitioner->imagePath : std::nullopt);
    look.size = 40;
    row->addWidget(new AppCircleAvatar(look, this));
    auto* names = new QVBoxLayout;
    name_ = HIS_LOCAL::label(QString::fromStdString(practitioner ? practitioner->fullName() : ""), "doctorName", this);
    HIS_LOCAL::heavy(name_, false);
    const QString specialties = translate("Specialty") + QStringLiteral(" : ") +
                                QString::fromStdString(practitioner ? practitioner->getSpecialityNames() : "");
    specialty_ = new ElidedLabel(specialties, this);
    specialty_->setObjectName(QStringLiteral("doctorSpecialty"));
    names->addWidget(name_);
    names->addWidget(specialty_);
    // The names column takes the spare width, and the gender and fee column beside it keeps to the
    // width it needs.
    row->addLayout(names, 1);

    auto* right = new QVBoxLayout;
    gender_ = HIS_LOCAL::label(translate("Gender") + QStringLiteral(" : ") +
                                   genderText(practitioner ? practitioner->gender : std::nullopt),
                               "doctorGender", this);
    right->addWidget(gender_);
    // Without a fee the label is not made at all. The test is for presence, not amount, so a fee
    // of zero still gets its line.
    if (fee) {
        fee_ = HIS_LOCAL::label(translate("Fees") + QStringLiteral(" : ") +
                                    QString::fromStdString(CurrencyFormatting::toCurrency(*fee, "₮")),
                                "doctorFee", this);
        right->addWidget(fee_);
    }
    row->addLayout(right);
}

// The match is exact and case-sensitive: "MALE" is translated, while "male", an unlisted value or
// a missing one gives an empty string, leaving only the caption on the line.
QString SelectedDoctorInfo::genderText(const std::optional<std::string>& gender) {
    if (gender == "MALE") return translate("Male");
    if (gender == "FEMALE") return translate("Female");
    return {};
}

SelectedDeviceInfo::SelectedDeviceInfo(const std::optional<Equipment>& equipment, Qt::Alignment alignment,
                                       std::optional<QMargins> padding, QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("selectedDeviceInfo"));
    auto* row = new QHBoxLayout(this);
    HIS_LOCAL::pad(row, padding);
    row->setAlignment(alignment);
    row->addWidget(new AppSvg(QStringLiteral("assets/svg/appointments/mri.svg"), 40, 40, std::nullopt, this));
    auto* names = new QVBoxLayout;
    // Used twice: alone as the heading, and again after the "Name" caption in the detail label.
    const QString name = HIS_LOCAL::text(equipment ? equipment->name : std::nullopt);
    name_ = HIS_LOCAL::label(name, "deviceName", this);
    HIS_LOCAL::heavy(name_, true);
    speciality_ = HIS_LOCAL::label(translate("Speciality") + QStringLiteral(" : ") +
                                       QString::fromStdString(equipment ? equipment->getSpecialities() : ""),
                                   "deviceSpeciality", this);
    names->addWidget(name_);
    names->addWidget(speciality_);
    row->addLayout(names);
    detail_ = HIS_LOCAL::label(translate("Name") + QStringLiteral(" : ") + name, "deviceDetail", this);
    row->addWidget(detail_);
}

SelectedLocationInfo::SelectedLocationInfo(const std::optional<Location>& location, QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("selectedLocationInfo"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new AppDivider(1, this));
    name_ = HIS_LOCAL::label(HIS_LOCAL::text(location ? location->name : std::nullopt), "locationName", this);
    HIS_LOCAL::heavy(name_, false);
    column->addWidget(name_);
    // The order of the tests matters: location first, then parentLocation, and only then the two
    // dereferences, as the parent sits behind a second handle inside the first. A parentLocation
    // that is set must hold an inner handle that can be dereferenced. Without a parent the ward is
    // empty and its caption still shows.
    const QString ward = location && location->parentLocation ? HIS_LOCAL::text((**location->parentLocation).name) : QString();
    ward_ = new ElidedLabel(translate("Ward") + QStringLiteral(" : ") + ward, this);
    ward_->setObjectName(QStringLiteral("locationWard"));
    column->addWidget(ward_);
    column->addWidget(new AppDivider(1, this));
}

SelectedServiceInfo::SelectedServiceInfo(Options options, QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("selectedServiceInfo"));
    // Needed for the Window colour set below to be painted, as a child widget does not fill its
    // background by default.
    setAutoFillBackground(true);
    theme::follow(this, [this] {
        QPalette pal = palette();
        pal.setColor(QPalette::Window, QColor::fromRgba(theme::appointment::serviceBox));
        setPalette(pal);
    });
    auto* row = new QHBoxLayout(this);
    auto* picture = new AppSvg(options.icon, 48, 48, std::nullopt, this);
    picture->setObjectName(QStringLiteral("serviceIcon"));
    row->addWidget(picture);
    // A reference into options, which the constructor owns by value, so it holds to the end of the
    // body. The moves further down take only the callbacks and leave the service intact.
    const auto& service = options.service;
    name_ = HIS_LOCAL::label(HIS_LOCAL::text(service ? service->name : std::nullopt), "serviceName", this);
    row->addWidget(name_, 1);
    // Both the service and its price must be present; otherwise the amount is empty and the
    // caption stands alone.
    const QString price = service && service->price ? HIS_LOCAL::money(*service->price) : QString();
    fee_ = HIS_LOCAL::label(translate("Fees") + QStringLiteral(":") + price, "serviceFee", this);
    row->addWidget(fee_);
    // The callback decides whether the checkbox exists: without one, neither box nor caption is
    // made. A missing isOnline starts it unticked.
    if (options.onChangeOnline) {
        online_ = new AppCheckbox(options.isOnline.value_or(false), std::move(options.onChangeOnline), {}, this);
        online_->setObjectName(QStringLiteral("serviceOnline"));
        row->addWidget(online_);
        row->addWidget(HIS_LOCAL::label(translate("Is_online"), "serviceOnlineLabel", this));
    }
    // Here service->emd is tested for presence, not for truth. A service with emd set to false
    // still gets the checkbox, in the muted colour; one with emd unset gets none, and neither does
    // a caller without a callback.
    if (service && service->emd && options.onChangeEmd) {
        // The dereference relies on the presence test just above. Muting changes only the colour:
        // the box receives the same callback and is not disabled here.
        emdMuted_ = !*service->emd;
        AppCheckbox::Options look;
        if (emdMuted_) look.color = theme::current().mutedText;
        // The tick comes from options.emd, the caller's current choice, and not from the service's
        // own emd, which only decides presence and colour.
        emd_ = new AppCheckbox(options.emd.value_or(false), std::move(options.onChangeEmd), look, this);
        emd_->setObjectName(QStringLiteral("serviceEmd"));
        row->addWidget(emd_);
        row->addWidget(HIS_LOCAL::label(translate("EMD"), "serviceEmdLabel", this));
    }
}

} // namespace his

#include "moc_selected_info.cpp"
