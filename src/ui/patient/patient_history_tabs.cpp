/*
 * Shows one patient's history in pages that rebuild themselves when the patient id changes. The
 * base class keeps the id and a rebuild host, and the host calls the page's contentFor to make a
 * scrolling column of cards. The pages remember the inner widgets through QPointer, since a
 * rebuild destroys and replaces them. A derived constructor must call buildContent before the id
 * may be changed.
 */
#include "ui/patient/patient_history_tabs.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include "core/lookup/history_providers.h"
#include "core/lookup/patient_history_tables.h"
#include "core/orders/table_reference_sources.h"
#include "core/store/translator.h"
#include "ui/common/app_widgets.h"
#include "ui/common/history/audit_history_dialog.h"
#include "ui/common/rebuild_host.h"
#include "ui/common/table/app_table.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// A frameless scrolling area; its column is made in its viewport and set once filled.
QScrollArea* scrolling(QWidget* parent, const char* name) {
    auto* scroll = new QScrollArea(parent);
    scroll->setObjectName(QString::fromLatin1(name));
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the area stretch its column to the viewport's width, so the cards follow the page.
    scroll->setWidgetResizable(true);
    return scroll;
}

} // namespace HIS_LOCAL
} // namespace

PatientKeyedPage::PatientKeyedPage(QString patientId, QWidget* parent)
    : QWidget(parent), patientId_(std::move(patientId)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

// Kept out of the base constructor because contentFor is pure virtual there: a virtual call
// reaches the derived page only once that page's own constructor is running. The builder reads
// patientId_ at each call, so a rebuild picks up the id of that moment.
void PatientKeyedPage::buildContent() {
    host_ = new RebuildHost([this](QWidget* parent) { return contentFor(parent, patientId_.toStdString()); }, 0, this);
    layout()->addWidget(host_);
}

void PatientKeyedPage::setPatientId(const QString& patientId) {
    if (patientId == patientId_) return;
    // The id is stored before the revision is raised, because the rebuild reads it. In the other
    // order the content could be built for the previous patient.
    patientId_ = patientId;
    host_->setRevision(host_->revision() + 1);
}

QWidget* PatientKeyedPage::content() const { return host_ ? host_->child() : nullptr; }

PatientClinical::PatientClinical(QString patientId, QWidget* parent) : PatientKeyedPage(std::move(patientId), parent) {
    setObjectName(QStringLiteral("patientClinical"));
    buildContent();
}

// Runs for the first build and again for each new id; every run points the four members at the new
// tables and cards, so the accessors and fitCards work on the current content.
QWidget* PatientClinical::contentFor(QWidget* parent, const std::string& patientId) {
    QScrollArea* scroll = HIS_LOCAL::scrolling(parent, "patientClinicalScroll");
    auto* column = new QWidget(scroll->viewport());
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(theme::current().space.lg);

    auto* visits = new AppCard(nullptr, translate("Encounter_history"), nullptr, theme::cardPadding(), column);
    visits->setObjectName(QStringLiteral("encounterHistoryCard"));
    encounters_ = new AppTable(encounterHistoryTable(patientId), {.references = repositoryReferenceSources()}, visits);
    encounters_->setObjectName(QStringLiteral("encounterHistoryTable"));
    visits->setChild(encounters_);
    layout->addWidget(visits);
    visitsCard_ = visits;

    auto* results = new AppCard(nullptr, translate("Test_results"), nullptr, theme::cardPadding(), column);
    results->setObjectName(QStringLiteral("labOrderHistoryCard"));
    labOrders_ = new AppTable(labOrderHistoryTable(patientId),
                              {.showDivider = true, .references = repositoryReferenceSources()}, results);
    labOrders_->setObjectName(QStringLiteral("labOrderHistoryTable"));
    results->setChild(labOrders_);
    layout->addWidget(results);
    resultsCard_ = results;
    layout->addStretch(1);
    fitCards();
    // The column is handed over only after its layout is filled, as QScrollArea expects the layout
    // to be in place before setWidget. From here on the area owns the column.
    scroll->setWidget(column);
    return scroll;
}

AppTable* PatientClinical::encounterTable() const { return encounters_.data(); }
AppTable* PatientClinical::labTable() const { return labOrders_.data(); }

// The height follows the top-level window and not this page: a window 1000 high gives cards of
// 400, one 900 high gives 360. Cards that are not built yet, or already gone, are skipped.
void PatientClinical::fitCards() {
    const int height = int(window()->height() / 2.5);
    for (QWidget* card : {visitsCard_.data(), resultsCard_.data()})
        if (card) card->setFixedHeight(height);
}

void PatientClinical::resizeEvent(QResizeEvent* event) {
    PatientKeyedPage::resizeEvent(event);
    fitCards();
}

void PatientClinical::showEvent(QShowEvent* event) {
    PatientKeyedPage::showEvent(event);
    // During construction window() may be something other than the final window, so the heights
    // are taken again once the page is shown.
    fitCards();
}

PatientLog::PatientLog(QString patientId, QWidget* parent) : PatientKeyedPage(std::move(patientId), parent) {
    setObjectName(QStringLiteral("patientLog"));
    buildContent();
}

AuditHistoryFeed* PatientLog::feed() const { return feed_.data(); }

// Unlike the clinical cards this one gets no fixed height: it takes what the feed asks for, the
// stretch fills the rest and the area scrolls any excess.
QWidget* PatientLog::contentFor(QWidget* parent, const std::string& patientId) {
    QScrollArea* scroll = HIS_LOCAL::scrolling(parent, "patientLogScroll");
    auto* column = new QWidget(scroll->viewport());
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* card = new AppCard(nullptr, {}, nullptr, theme::cardPadding(), column);
    card->setObjectName(QStringLiteral("patientLogCard"));
    feed_ = new AuditHistoryFeed(patientAuditPath(patientId), card);
    card->setChild(feed_);
    layout->addWidget(card);
    layout->addStretch(1);
    scroll->setWidget(column);
    return scroll;
}

} // namespace his

#include "moc_patient_history_tabs.cpp"
