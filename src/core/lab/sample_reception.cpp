/*
 * Turns a scanned barcode into a search, then either receives what was found at once or shows it
 * in the work list with the first specimen selected. Both steps are coroutines on an object that
 * may be deleted while a reply is awaited, so a guarded pointer is checked before members are
 * touched again. The list's notices are passed on through this object's own signal, so one signal
 * covers both. The free functions work from their arguments alone, building the request body and
 * the detail header.
 */
#include "core/lab/sample_reception.h"

#include <cmath>

#include <QPointer>

#include "core/app/ui_ports.h"
#include "core/base/base_bodies.h"
#include "core/base/notifier.h"
#include "core/base/workstation_keys.h"
#include "core/lab/lab_bodies.h"
#include "core/net/reply_message.h"
#include "core/lab/lab_endpoints.h"
#include "core/lab/lab_repo.h"
#include "core/store/injector.h"
#include "core/store/shared_pref.h"
#include "core/store/translator.h"

namespace his {
// Named rather than anonymous: coroutine frames hold these types.
namespace sample_reception_detail {

// Equality on the barcode is the only condition. Without a date term, a specimen from outside the
// list's date range is found too.
BaseFilter barcodeSearch(const QString& code) {
    BaseFilter filter;
    filter.setRange(100, 0);
    filter.setFilterAnd("barcode", "EQ", code.toStdString());
    return filter;
}

std::vector<std::string> idsOf(const std::vector<Specimen>& specimens) {
    std::vector<std::string> ids;
    for (const Specimen& s : specimens) ids.push_back(s.id.value_or(""));
    return ids;
}

} // namespace sample_reception_detail
using namespace sample_reception_detail;

SampleReception::SampleReception(QObject* parent) : QObject(parent), list_(new LaboratoryProvider(this)) {
    // A notice sent inside the list's constructor comes before this connection and is not passed
    // on.
    connect(list_, &LaboratoryProvider::changed, this, &SampleReception::changed);
}

void SampleReception::setLoading(bool loading) {
    isLoading_ = loading;
    emit changed();
}

QCoro::Task<void> SampleReception::scan(QString code) {
    QPointer<SampleReception> self(this);
    ResponseHelper<ListResponse<Specimen>> found = co_await LabRepoImpl::instance().searchSpecimen(barcodeSearch(code));
    if (!self) co_return;
    if (!found.isSuccess || !found.result) {
        const QString message = replyMessageOr(found, QStringLiteral("Failed"));
        co_await Ports::popup().error(message);
        co_return;
    }
    std::vector<Specimen> specimens = std::move(found.result->data);
    if (specimens.empty()) {
        Notifier::info(translate("No_specimen_found"));
        co_return;
    }
    // Decided before the selection and the list are touched: the automatic path changes neither
    // here and leaves the reload to receive().
    if (sharedPref().isUserLocalConfigTrue(workstation::processAutoReceive)) {
        co_await receive(idsOf(specimens));
        co_return;
    }
    // Copied before the vector is moved from, and set before the list changes, so a notice from
    // setSpecimen already finds the new selection.
    selected_ = specimens.front();
    list_->setSpecimen(std::move(specimens));
}

QCoro::Task<void> SampleReception::receive(std::vector<std::string> ids) {
    QPointer<SampleReception> self(this);
    setLoading(true);
    const ResponseHelper<ResponseBody> reply = co_await PmsApi::createNewCollect(receivedBody(std::move(ids)));
    if (!self) co_return;
    // The reload is started but not awaited: a QCoro task runs eagerly and goes on after its
    // handle is dropped. On both outcomes the loader is cleared before the popup is awaited, so it
    // does not wait for the popup.
    if (reply.isSuccess) {
        (void)list_->fetchProcess();
        setLoading(false);
        const QString message = QStringLiteral("Successfully_received");
        co_await Ports::popup().success(message);
        co_return;
    }
    setLoading(false);
    const QString message = replyMessageOr(reply, QStringLiteral("Failed"));
    co_await Ports::popup().error(message);
}

void SampleReception::select(const Specimen& specimen) {
    // Compared by id, so a reloaded copy of the open specimen still closes the panel.
    if (selected_ && selected_->id == specimen.id) selected_.reset();
    else selected_ = specimen;
    emit changed();
}

void SampleReception::closeDetail() {
    selected_.reset();
    emit changed();
}

CreateBodyCollect receivedBody(std::vector<std::string> ids) {
    CreateBodyCollect body;
    body.type = toWire(SpecimenStatus::Received);
    body.specimenIds = std::move(ids);
    return body;
}

// Steps without a type are passed over. The pointer leads into specimen.processes, so it is valid
// only while that specimen lives and its steps stay unchanged.
const LabSpecimenProcess* firstStepOf(const Specimen& specimen, SpecimenStatus type) {
    for (const LabSpecimenProcess& step : specimen.processes)
        if (step.type && fromWire<SpecimenStatus>(*step.type) == type) return &step;
    return nullptr;
}

QString specimenPatientAge(const Specimen& specimen, const DateTime& now) {
    if (!specimen.patient || !specimen.patient->birthdate) return {};
    const std::int64_t micros = now.toEpochMicros() - specimen.patient->birthdate->toEpochMicros();
    // 86,400,000,000 microseconds make a day and 365 days count as a year: 3,650 days give 10,
    // 3,649 give 9.
    const double years = double(micros) / 86'400'000'000.0 / 365.0;
    return QString::number(static_cast<long long>(std::floor(years)));
}

std::vector<SpecimenHeaderLine> specimenHeaderLines(const Specimen& specimen, const DateTime& now) {
    const auto q = [](const std::optional<std::string>& v) { return QString::fromStdString(v.value_or("")); };
    const auto label = [](const char* key) { return translate(key) + QStringLiteral(": "); };
    const std::optional<Patient>& patient = specimen.patient;
    // Null when there is no ordering step; the doctor and the description are then empty, but
    // their lines stay in place.
    const LabSpecimenProcess* ordered = firstStepOf(specimen, SpecimenStatus::Ordered);
    QString gender;
    if (patient && patient->gender && !patient->gender->empty()) gender = translate(QString::fromStdString(*patient->gender));
    QString doctor;
    if (ordered && ordered->practitioner) doctor = QString::fromStdString(ordered->practitioner->fullName());
    return {
        {{QStringLiteral("№:"), QStringLiteral("1")},
         {label("National_ID"), q(patient ? patient->nationalityId : std::nullopt)},
         {label("Age"), specimenPatientAge(specimen, now)},
         {label("Gender"), gender}},
        {{label("Full_name"), patient ? QString::fromStdString(patient->fullName()) : QString()}},
        {{label("Category"), q(specimen.type ? specimen.type->nameMn : std::nullopt)},
         {label("Device"), q(specimen.equipment ? specimen.equipment->name : std::nullopt)},
         {label("Specimen"), q(specimen.sample ? specimen.sample->nameMn : std::nullopt)}},
        {{label("Ordered_date"), specimen.dateCreated ? QString::fromStdString(specimen.dateCreated->toDateString()) : QString()},
         {label("Ordered_doctor"), doctor}},
        {{label("Description"), q(ordered ? ordered->note : std::nullopt)}},
    };
}

} // namespace his

#include "moc_sample_reception.cpp"
