/*
 * Builds one visit card, from left to right: the picture with its badge, two columns of labelled
 * values, then the chips and the buttons if the options ask for them. The constructor reads the
 * patient, the order groups and the visit once and keeps only the shown texts and colours, so
 * changed data needs a new tile. A tap on the card and both buttons end in the same callback,
 * which may be empty.
 */
#include "ui/lab/lab_visit_patient_list_tile.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "core/base/date_extensions.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_widgets.h"
#include "ui/common/elided_label.h"
#include "ui/common/flow_layout.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// An absent value becomes an empty text, so the card shows a blank after the label.
QString q(const std::optional<std::string>& value) { return QString::fromStdString(value.value_or("")); }

// The width shares of each value column and of the chips.
constexpr int kColumnShare = 3;
// These are stretch factors and count only against each other: two columns and the chips make 3 +
// 3 + 1 = 7 shares, so the chips get about a seventh of the width left after the picture, the
// dividers and the buttons.
constexpr int kChipsShare = 1;

// Sets the opacity to 20 percent whatever it was before; the chips use the full colour as ink over
// this pale fill.
QColor faded(QColor colour) {
    colour.setAlphaF(0.2);
    return colour;
}

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    return line;
}

// The creator is raw JSON, so each step is checked before it is read: a missing user, a user that
// is not an object, or a name that is absent or not a string gives an empty text instead of a
// failed conversion.
QString creatorName(const LabVisit& visit) {
    if (!visit.creatorUser || !visit.creatorUser->is_object()) return {};
    const auto name = visit.creatorUser->find("fullName");
    return name != visit.creatorUser->end() && name->is_string() ? QString::fromStdString(name->get<std::string>()) : QString();
}

// Takes the barcode of the first order in the first group only. The emptiness checks come first
// because front() on an empty container is undefined.
QString firstBarcode(const LabOrderGroups& groups) {
    if (groups.empty() || groups.front().second.empty()) return {};
    return q(groups.front().second.front().barcode);
}

} // namespace HIS_LOCAL
} // namespace

LabVisitPatientListTile::LabVisitPatientListTile(const std::optional<Patient>& patient, const LabOrderGroups& groups,
                                                 const LabVisit& visit, Options options, std::function<void()> onTap,
                                                 QWidget* parent)
    : QFrame(parent), onTap_(std::move(onTap)) {
    using namespace HIS_LOCAL;
    setObjectName(QStringLiteral("labVisitTile"));
    setFrameShape(QFrame::StyledPanel);
    setCursor(Qt::PointingHandCursor);
    const auto& t = theme::current();
    auto* row = new QHBoxLayout(this);
    row->setSpacing(t.space.md);

    auto* picture = new QVBoxLayout;
    AppCircleAvatar::Options avatar;
    avatar.image = patient ? q(patient->imagePath) : QString();
    avatar.size = 50;
    avatar.borderColor = t.profileRing;
    avatar.borderWidth = 1;
    avatar_ = new AppCircleAvatar(avatar, this);
    avatar_->setObjectName(QStringLiteral("labVisitAvatar"));
    if (!avatar.image.isEmpty()) avatar_->setImage(avatar.image);
    picture->addWidget(avatar_, 0, Qt::AlignHCenter);
    picture->addWidget(new ColorCard(translate("diagnose"), faded(t.categoryBadge), t.categoryBadge, std::nullopt, this), 0,
                       Qt::AlignHCenter);
    row->addLayout(picture);

    QString gender;
    // A gender that the map has no label for is shown as blank, like a missing one.
    if (patient && patient->gender) gender = genderMap().label(*patient->gender).value_or(QString());
    const QString age = patient && patient->ageDuration && patient->ageDuration->years
                            ? QString::number(*patient->ageDuration->years)
                            : QString();
    const QString ordered = visit.dateCreated
                                ? QString::fromStdString(DateTimeFormatting::toStringFormatted(*visit.dateCreated, "yyyy-MM-dd HH:mm"))
                                : QString();
    // The first of each pair is a translation key, not the shown label. All ten lines are built
    // whatever is missing, with an empty value where there is no data, so every card has the same
    // layout. The order here is also the order of values().
    const std::vector<std::vector<std::pair<QString, QString>>> columns = {
        {{QStringLiteral("Name"), patient ? QString::fromStdString(patient->fullName()) : QString()},
         {QStringLiteral("National_id"), patient ? q(patient->nationalityId) : QString()},
         {QStringLiteral("Phone_number"), patient ? q(patient->phone) : QString()},
         {QStringLiteral("Age"), age},
         {QStringLiteral("Gender"), gender}},
        {{QStringLiteral("Ordered_doctor"), creatorName(visit)},
         {QStringLiteral("Ordered_date"), ordered},
         {QStringLiteral("Ward"), visit.ward ? q(visit.ward->name) : QString()},
         {QStringLiteral("Төлбөр"), q(visit.statusId)},
         {QStringLiteral("Barcode"), firstBarcode(groups)}},
    };
    QFont bold = font();
    bold.setBold(true);
    for (const auto& column : columns) {
        row->addWidget(divider(this));
        auto* lines = new QVBoxLayout;
        for (const auto& [key, value] : column) {
            // The untranslated key is recorded, so values() reads the same in any interface
            // language.
            values_.emplace_back(key, value);
            auto* line = new QHBoxLayout;
            line->addWidget(new QLabel(translate(key) + QStringLiteral(": "), this));
            // A long value is cut with an ellipsis (whole in its tooltip) rather than widening
            // the tile past its page.
            auto* shown = new ElidedLabel(value, this);
            shown->setFont(bold);
            line->addWidget(shown, 1);
            lines->addLayout(line);
        }
        row->addLayout(lines, HIS_LOCAL::kColumnShare);
    }

    if (options.chips) {
        row->addWidget(divider(this));
        // The chips' share of the tile's width beside the two value columns (not a share of the
        // window, which would widen a tile in a narrow page).
        auto* box = new QWidget(this);
        box->setObjectName(QStringLiteral("labVisitChips"));
        box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        auto* flow = new FlowLayout(box, t.space.xs, t.space.xs);
        for (const auto& [name, orders] : groups) {
            // One colour stands for the whole group, worked out from all of its orders; the same
            // value goes into chips() and onto the chip.
            const Argb colour = LabVisitProvider::getColor(orders);
            const QString label = capitalizeCode(QString::fromStdString(name));
            chips_.emplace_back(label, colour);
            const QColor ink = QColor::fromRgba(colour);
            flow->addWidget(new ColorCard(label, faded(ink), ink, std::nullopt, box));
        }
        row->addWidget(box, HIS_LOCAL::kChipsShare);
    }
    if (options.buttons) {
        row->addWidget(divider(this));
        auto* buttons = new QVBoxLayout;
        // The collection dialog does what these name, so they open it as a tap does.
        for (const char* key : {"Barcode_print", "Get_lab_test"}) {
            // The body has no co_await, so it runs straight through; it is a coroutine only
            // because the button takes an action that returns a task.
            auto* button = new AppSolidButton(translate(key), [this]() -> QCoro::Task<void> {
                if (onTap_) onTap_();
                co_return;
            }, this);
            // Named by the key rather than the translated text, so the button can be found in any
            // language.
            button->setObjectName(QString::fromLatin1(key));
            buttons->addWidget(button);
        }
        row->addLayout(buttons);
    }
}

// A tap counts when the left button is released inside the card, so dragging off it before letting
// go cancels. The base handler runs after the callback, so the callback must not delete the tile
// at once; LabVisitScreen drops its tiles with deleteLater for that reason.
void LabVisitPatientListTile::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) onTap_();
    QFrame::mouseReleaseEvent(event);
}

} // namespace his

#include "moc_lab_visit_patient_list_tile.cpp"
