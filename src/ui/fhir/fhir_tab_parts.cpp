#include "ui/fhir/fhir_tab_parts.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/base/log.h"
#include "core/store/translator.h"
#include "ui/common/stand_in_dialog.h"
#include "ui/fhir/fhir_detail_views.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

FhirTabParts& installed() {
    static FhirTabParts parts;
    return parts;
}

std::string idOf(const Json& record) {
    const auto id = record.is_object() ? record.find("id") : record.end();
    return id != record.end() && id->is_string() ? id->get<std::string>() : std::string("null");
}

QWidget* groupTableStandIn(const RecordExplorerHistory& group, QWidget* parent) {
    const std::size_t rows = group.items.empty() ? 0 : group.items.front().tableRows.size();
    auto* view = new FhirStandInView(QStringLiteral("FhirRecordsGroupListTable"),
                                     {standInLine("group", group.title), standInLine("rows", std::to_string(rows))},
                                     parent);
    view->setObjectName(QStringLiteral("fhirGroupTable"));
    return view;
}

// The group's entry: a line that folds and unfolds it, and one line per record.
QWidget* listTileStandIn(const RecordExplorerHistory& group, const std::optional<FhirHistoryItem>& selected,
                         std::function<void(const FhirHistoryItem&)> onSelect, std::function<void(bool)> onExpand,
                         QWidget* parent) {
    auto* tile = new FhirStandInView(QStringLiteral("FhirEncounterListTile"), {}, parent);
    tile->setObjectName(QStringLiteral("fhirListTile"));
    auto* header = new QPushButton(translate(QString::fromStdString(group.title)) +
                                       QStringLiteral(" (%1)").arg(group.items.size()),
                                   tile);
    header->setObjectName(QStringLiteral("fhirListTileHeader"));
    header->setFlat(true);
    header->setCursor(Qt::PointingHandCursor);
    const bool expanded = group.isExpanded;
    QObject::connect(header, &QPushButton::clicked, tile, [onExpand, expanded] {
        if (onExpand) onExpand(!expanded);
    });
    tile->layout()->addWidget(header);
    if (!expanded) return tile;
    for (const FhirHistoryItem& item : group.items) {
        auto* line = new QPushButton(QString::fromStdString(item.title), tile);
        line->setObjectName(QStringLiteral("fhirListTileItem"));
        line->setFlat(true);
        line->setCursor(Qt::PointingHandCursor);
        line->setCheckable(true);
        line->setChecked(selected && selected->title == item.title && selected->id == item.id);
        QObject::connect(line, &QPushButton::clicked, tile, [onSelect, item] {
            if (onSelect) onSelect(item);
        });
        tile->layout()->addWidget(line);
    }
    return tile;
}

QObject* resourceCardStandIn(const std::string& type, const Json& record, QWidget* parent) {
    auto* view = new FhirStandInView(QStringLiteral("FhirResourceListTile"),
                                     {standInLine("type", type), standInLine("id", idOf(record))}, parent);
    view->setObjectName(QStringLiteral("fhirCardView"));
    return view;
}

// Encounters and appointments open their detail views; a record that does not read shows nothing.
QObject* cardView(const std::string& type, const Json& record, QObject* parent) {
    QWidget* const owner = qobject_cast<QWidget*>(parent);
    try {
        if (type == "encounter") return new FhirEncounterDetails(FhirEncounter::fromJson(record), owner);
        if (type == "appointment") return new FhirAppointmentDetails(FhirAppointment::fromJson(record), owner);
    } catch (const std::exception& e) {
        diag::printError("FHIR " + type + " record not shown: " + e.what());
        return nullptr;
    }
    return resourceCardStandIn(type, record, owner);
}

QWidget* appointmentButtonStandIn(const std::optional<FhirPatient>& patient, QWidget* parent) {
    auto* view = new FhirStandInView(QStringLiteral("FhirCreateAppointmentRequestBtn"),
                                     {standInLine("patient", patient && patient->id ? *patient->id : "null")}, parent);
    view->setObjectName(QStringLiteral("fhirAppointmentButton"));
    return view;
}

} // namespace HIS_LOCAL
} // namespace

FhirTabParts FhirTabParts::defaults() {
    return {HIS_LOCAL::groupTableStandIn, HIS_LOCAL::listTileStandIn, HIS_LOCAL::cardView,
            HIS_LOCAL::appointmentButtonStandIn};
}

void installFhirTabParts(FhirTabParts parts) {
    const FhirTabParts defaults = FhirTabParts::defaults();
    if (!parts.groupTable) parts.groupTable = defaults.groupTable;
    if (!parts.listTile) parts.listTile = defaults.listTile;
    if (!parts.cardView) parts.cardView = defaults.cardView;
    if (!parts.appointmentButton) parts.appointmentButton = defaults.appointmentButton;
    HIS_LOCAL::installed() = std::move(parts);
}

const FhirTabParts& fhirTabParts() {
    if (!HIS_LOCAL::installed().groupTable) installFhirTabParts({});
    return HIS_LOCAL::installed();
}

FhirStandInView::FhirStandInView(const QString& name, const QStringList& lines, QWidget* parent)
    : QFrame(parent), name_(name) {
    const auto& t = theme::current();
    setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(theme::margins(t.space.sm));
    column->setSpacing(t.space.xs);
    auto* text = new QLabel(name + QStringLiteral(" · ") + translate("View_not_built_yet") +
                                (lines.isEmpty() ? QString() : QLatin1Char('\n') + lines.join(QLatin1Char('\n'))),
                            this);
    text->setObjectName(QStringLiteral("fhirStandInText"));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setFont(theme::fontFor(t, t.bodySmall));
    column->addWidget(text);
}

} // namespace his

#include "moc_fhir_tab_parts.cpp"
