/*
 * Lays out a fixed row of four label-and-value columns from one admission and lets a shown value
 * be read back by its label. The constructor first pulls plain texts out of the optional records,
 * leaving "" for whatever is missing, then has item() build each line. item() also notes every
 * value label in values_, the list value() searches. The texts are set once, so another admission
 * needs a new widget.
 */
#include "ui/templates/ipd_admission_header.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QVBoxLayout>

#include "core/store/status_tables.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

QString admissionText(const std::optional<std::string>& text) {
    return text ? QString::fromStdString(*text) : QString();
}

} // namespace HIS_LOCAL
} // namespace

IpdAdmissionHeader::IpdAdmissionHeader(std::optional<Admission> admission, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ipdAdmissionHeader"));
    // No admission falls back to a default one, so the labels still appear. patient and room below
    // refer into this local copy.
    const Admission a = admission.value_or(Admission{});
    const std::optional<Patient>& patient = a.patient;
    const std::optional<Location>& room = a.location;
    QString name, ward, roomName, age, sex;
    if (patient) {
        name = QString::fromStdString(patient->fullName());
        if (patient->ageDuration && patient->ageDuration->years) age = QString::number(*patient->ageDuration->years);
        if (patient->gender) sex = genderMap().label(*patient->gender).value_or(QString());
    }
    if (room) {
        roomName = HIS_LOCAL::admissionText(room->name);
        // The ward is the name of the room's parent location; a room without a parent leaves it
        // blank.
        if (room->parentLocation) ward = HIS_LOCAL::admissionText((**room->parentLocation).name);
    }

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    const auto column = [&](std::initializer_list<std::pair<const char*, QString>> lines) {
        auto* box = new QWidget(this);
        auto* stack = new QVBoxLayout(box);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(2);
        for (const auto& [label, text] : lines) stack->addWidget(item(label, text, box));
        row->addWidget(box, 0, Qt::AlignTop);
        // Each column is followed by an equal stretch, so spare width is shared between the four
        // columns.
        row->addStretch(1);
    };
    column({{kName, name}, {kWard, ward}});
    column({{kRecordNo, HIS_LOCAL::admissionText(a.emrNo)}, {kRoom, roomName}});
    column({{kAge, age}});
    column({{kSex, sex}});
}

QWidget* IpdAdmissionHeader::item(const char* label, const QString& value, QWidget* parent) {
    auto* line = new QWidget(parent);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* heading = new QLabel(QString::fromUtf8(label), line);
    auto* shown = new QLabel(value, line);
    shown->setObjectName(QStringLiteral("ipdAdmissionHeaderValue"));
    theme::follow(line, [heading, shown] {
        const auto& t = theme::current();
        heading->setFont(theme::fontFor(t, t.titleSmall));
        shown->setFont(theme::fontFor(t, t.bodySmall));
        QPalette p = heading->palette();
        p.setColor(QPalette::WindowText, t.text);
        heading->setPalette(p);
        shown->setPalette(p);
    });
    layout->addWidget(heading);
    layout->addWidget(shown);
    layout->addStretch(1);
    // The list only points at the label; the line widget owns it.
    values_.emplace_back(QString::fromUtf8(label), shown);
    return line;
}

QString IpdAdmissionHeader::value(const char* label) const {
    // Labels are compared by their whole text, so the trailing space counts. An unknown label
    // gives "" just like an empty value.
    const QString key = QString::fromUtf8(label);
    for (const auto& [l, shown] : values_)
        if (l == key) return shown->text();
    return {};
}

} // namespace his

#include "moc_ipd_admission_header.cpp"
