/*
 * Runs an e-prescription form from loading drugs to sending the body. A diagnosis or a category
 * fills allTablets_, the search narrows it into tablets_, and addTablet turns a listed drug into a
 * row. rows_ and selectedIds_ describe the same choice and have to change together. Each load
 * takes a ticket and tests it after waiting, so an outdated reply does not overwrite newer state.
 * save checks the practitioner, diagnosis, visit data and rows in that order before it reads the
 * fingerprint and sends.
 */
#include "core/base/json_parse.h"
#include "core/net/reply_message.h"
#include "core/orders/emd_prescription_provider.h"

#include <algorithm>
#include <chrono>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/app/programs/companion_programs.h"
#include "core/app/ui_ports.h"
#include "core/base/delay_timer.h"
#include "core/base/log.h"
#include "core/directory/practitioner.h"
#include "core/orders/code_entries.h"
#include "core/orders/emd_repo.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// The code of a "code - name" diagnosis text: the part before the first " - ".
std::optional<std::string> diagnosisCodeOf(const Json& data) {
    // "J20 - Bronchitis" gives "J20". Without a separator find returns npos, and substr then keeps
    // the whole text. Data that is not an object ends up at end() and gives nothing.
    const auto it = data.is_object() ? data.find("diagnosis") : data.end();
    if (it == data.end() || !it->is_string()) return std::nullopt;
    const std::string& text = it->get_ref<const std::string&>();
    if (text.empty()) return std::nullopt;
    return text.substr(0, text.find(" - "));
}

// A JSON null counts as absent. The pointer refers into data, so it holds only while data is left
// unchanged.
const Json* valueAt(const Json& data, const char* key) {
    const auto it = data.is_object() ? data.find(key) : data.end();
    return it == data.end() || it->is_null() ? nullptr : &*it;
}

// The note: a text as it is, a list of texts joined with ", ", "" when absent; nothing otherwise.
std::optional<std::string> noteOf(const Json& data) {
    // Nothing and "" mean different things to save: an absent note is sent as "", while nothing
    // stops the save. ["a", "b"] becomes "a, b", an empty list gives "", and one entry that is not
    // text rejects the whole list.
    const Json* note = valueAt(data, "note");
    if (!note) return std::string();
    if (note->is_string()) return note->get<std::string>();
    if (!note->is_array()) return std::nullopt;
    std::string joined;
    for (std::size_t i = 0; i < note->size(); ++i) {
        if (!(*note)[i].is_string()) return std::nullopt;
        joined += (i ? ", " : "") + (*note)[i].get<std::string>();
    }
    return joined;
}

constexpr const char* kSurveyKeys[] = {"pulse", "maxPressure", "minPressure"};

bool surveyReads(const Json& data) {
    return std::all_of(std::begin(kSurveyKeys), std::end(kSurveyKeys), [&](const char* key) {
        // An absent or null measurement passes, since it is simply left unset in the body; a text
        // such as "80" does not, because only JSON numbers are accepted.
        const Json* v = valueAt(data, key);
        return !v || v->is_number();
    });
}

std::optional<Json> surveyValue(const Json& data, const char* key) {
    const Json* v = valueAt(data, key);
    return v ? std::optional<Json>(*v) : std::nullopt;
}

// Overwrites the text before it is released.
void wipe(std::string& text) {
    // The fill has to come first: clear() only sets the length to zero and would leave the old
    // characters in the buffer.
    std::fill(text.begin(), text.end(), '\0');
    text.clear();
}

} // namespace HIS_LOCAL
} // namespace

EmdPrescriptionCreateProvider::EmdPrescriptionCreateProvider(std::string visitId, std::string regNo, Json data,
                                                             EmdPrescriptionView* view, QObject* parent)
    : QObject(parent), visitId_(std::move(visitId)), regNo_(std::move(regNo)),
      data_(data.is_object() ? std::move(data) : Json::object()), view_(view), searchTimer_(new DelayTimer(this)) {
    // Single shot, so one run of the timer gives one search. The slot reads searchText_ when the
    // 500 ms are over and therefore uses the latest text.
    searchTimer_->setSingleShot(true);
    searchTimer_->setInterval(std::chrono::milliseconds(500));
    connect(searchTimer_, &DelayTimer::timeout, this, [this] { searchTablets(searchText_); });
    // Neither load is awaited: the constructor goes on once each one first suspends, and the
    // results are announced later through changed(). diagnosis_ has to be set before the second
    // call, which returns at once without it.
    getCategories();
    diagnosis_ = HIS_LOCAL::diagnosisCodeOf(data_);
    getTabletsByDiagnosis();
}

EmdPrescriptionCreateProvider::~EmdPrescriptionCreateProvider() { searchTimer_->stop(); }

bool EmdPrescriptionCreateProvider::isSelected(const EmdDrugTablet& tablet) const {
    // A tablet without an id is never shown as selected, as the choice is tracked by id alone.
    return tablet.tbltId && selectedIds_.count(*tablet.tbltId) > 0;
}

QCoro::Task<void> EmdPrescriptionCreateProvider::getCategories() {
    const LoadSlot::Ticket ticket = categoriesLoad_.begin();
    auto categories = co_await EmdRepoImpl::instance().tabletCategories();
    if (!ticket) co_return;
    categories_ = std::move(categories);
    emit changed();
}

QCoro::Task<void> EmdPrescriptionCreateProvider::getTabletsByDiagnosis() {
    if (!diagnosis_ || diagnosis_->empty()) co_return;
    // Both loads fill the same two lists, so the category load is cancelled lest its late reply
    // replace the diagnosis's drugs.
    categoryLoad_.cancel();
    const LoadSlot::Ticket ticket = diagnosisLoad_.begin();
    allTablets_.clear();
    tablets_.clear();
    rows_.clear();
    // Chosen rows go together with their ids, so a new diagnosis starts with an empty
    // prescription.
    selectedIds_.clear();
    emit changed();
    auto tablets = co_await EmdRepoImpl::instance().getTabletByDiagnosis(*diagnosis_, regNo_);
    if (!ticket) co_return;
    // allTablets_ keeps the full list as the source of each search; tablets_ is the part on
    // display and starts out equal to it.
    allTablets_ = tablets;
    tablets_ = std::move(tablets);
    emit changed();
}

QCoro::Task<void> EmdPrescriptionCreateProvider::getTabletsByCategory() {
    // The counterpart of the cancel in getTabletsByDiagnosis. The chosen rows stay here, so drugs
    // from several categories can go into one prescription.
    diagnosisLoad_.cancel();
    const LoadSlot::Ticket ticket = categoryLoad_.begin();
    allTablets_.clear();
    tablets_.clear();
    emit changed();
    // Tested after the lists are cleared, so removing the category leaves an empty list rather
    // than the previous category's drugs.
    if (!categoryId_) co_return;
    auto tablets = co_await EmdRepoImpl::instance().tabletsByCategory(categoryId_->toStdString());
    if (!ticket) co_return;
    allTablets_ = tablets;
    tablets_ = std::move(tablets);
    emit changed();
}

void EmdPrescriptionCreateProvider::setSearchText(const QString& text) {
    searchText_ = text;
    debounceSearch();
}

void EmdPrescriptionCreateProvider::debounceSearch() { searchTimer_->start(); }

void EmdPrescriptionCreateProvider::searchTablets(const QString& text) {
    try {
        if (text.isEmpty()) {
            tablets_ = allTablets_;
        } else {
            const QString wanted = text.toLower();
            std::vector<EmdDrugTablet> found;
            // Filters the full list, not the one on display, so shortening "para" to "pa" brings
            // drugs back. Case is ignored, and a drug without a Mongolian name matches no typed
            // text.
            for (const auto& tablet : allTablets_)
                if (tablet.tbltNameMon && QString::fromStdString(*tablet.tbltNameMon).toLower().contains(wanted))
                    found.push_back(tablet);
            tablets_ = std::move(found);
        }
        emit changed();
    } catch (const std::exception& e) {
        diag::print(std::string("searchTablets: ") + e.what());
    }
}

void EmdPrescriptionCreateProvider::addTablet(const EmdDrugTablet& tablet) {
    if (rows_.size() >= kMaxTablets) {
        showError(QStringLiteral("Max_3_tablets"));
        return;
    }
    if (!tablet.tbltId) return;
    const std::int64_t id = *tablet.tbltId;
    // Choosing a drug that is already selected takes it out again, so an id appears in rows_ at
    // most once by this path.
    if (selectedIds_.count(id)) {
        selectedIds_.erase(id);
        std::erase_if(rows_, [id](const Row& row) { return row.tbltId == id; });
    } else {
        selectedIds_.insert(id);
        rows_.push_back(Row::fromDrug(tablet));
    }
    emit changed();
}

void EmdPrescriptionCreateProvider::removeTablet(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= rows_.size()) return;
    // The id is read from the row, so it has to be released before the row is erased; otherwise
    // the drug would stay marked as selected.
    if (rows_[index].tbltId) selectedIds_.erase(*rows_[index].tbltId);
    rows_.erase(rows_.begin() + index);
    emit changed();
}

void EmdPrescriptionCreateProvider::onChangeDailyCount(int index, std::int64_t count) {
    if (index < 0 || static_cast<std::size_t>(index) >= rows_.size()) return;
    // Stored without changed(), so listeners are not told; rowsReady judges the value at saving.
    rows_[index].dailyCount = count;
}

void EmdPrescriptionCreateProvider::onChangeTotalDays(int index, std::int64_t days) {
    if (index < 0 || static_cast<std::size_t>(index) >= rows_.size()) return;
    rows_[index].totalDays = days;
}

QCoro::Task<void> EmdPrescriptionCreateProvider::onChangeDiagnose(QString value) {
    if (value.isEmpty()) co_return;
    std::optional<ICD10> entry;
    try {
        // Parsed before anything is changed, so unreadable text leaves the former diagnosis and
        // its drugs in place.
        entry = ICD10::fromJson(parseJsonOrThrow(value.toStdString()));
    } catch (const std::exception& e) {
        diag::print(std::string("onChangeDiagnose: ") + e.what());
        co_return;
    }
    data_["diagnosis"] = value.toStdString();
    diagnosis_ = entry->joinedCode();
    co_await getTabletsByDiagnosis();
}

QCoro::Task<void> EmdPrescriptionCreateProvider::setCategory(QString categoryId) {
    categoryId_ = categoryId.isEmpty() ? std::nullopt : std::optional<QString>(categoryId);
    co_await getTabletsByCategory();
}

QCoro::Task<void> EmdPrescriptionCreateProvider::setReceiptType(QString value) {
    receiptType_ = value;
    // Cleared here as well, because getTabletsByDiagnosis runs for type "1" only and returns
    // without clearing when there is no diagnosis.
    rows_.clear();
    selectedIds_.clear();
    emit changed();
    if (value == u"1") co_await getTabletsByDiagnosis();
}

void EmdPrescriptionCreateProvider::setPrescriptionType(const std::optional<QString>& value) {
    prescriptionType_ = value;
    emit changed();
}

QCoro::Task<void> EmdPrescriptionCreateProvider::showError(QString text) { co_await Ports::popup().error(text); }

bool EmdPrescriptionCreateProvider::rowsReady() const {
    // An unset count reads as 0 and fails: 2 a day with no number of days is not ready. all_of is
    // true for no rows, which is why save tests for an empty list first.
    return std::all_of(rows_.begin(), rows_.end(), [](const Row& row) {
        return row.dailyCount.value_or(0) > 0 && row.totalDays.value_or(0) > 0;
    });
}

QCoro::Task<std::optional<std::string>> EmdPrescriptionCreateProvider::getPatientFingerPrint() {
    return Helper::getPatientFingerPrint(visitId_);
}

QCoro::Task<bool> EmdPrescriptionCreateProvider::save() {
    if (saving_) co_return false;
    const LoadSlot::Ticket ticket = saveSlot_.begin();
    saving_ = true;
    AppProviders* providers = AppProviders::current();
    std::shared_ptr<const Practitioner> practitioner;
    // Without current providers the practitioner stays null and ends in the same message as a
    // missing nationality id.
    if (providers) practitioner = co_await providers->app().getLoggedUser();
    if (!ticket) co_return false;
    // Released before the checks, so their early returns need not reset it; it is set again once
    // they have all passed.
    saving_ = false;
    if (!practitioner || !practitioner->nationalityId || practitioner->nationalityId->empty()) {
        co_await showError(QStringLiteral("Please_configure_the_nationality_id"));
        co_return false;
    }
    const std::string doctorRegNo = *practitioner->nationalityId;
    if (!diagnosis_ || diagnosis_->empty()) {
        co_await showError(QStringLiteral("Please_select_diagnosis"));
        co_return false;
    }
    const auto note = HIS_LOCAL::noteOf(data_);
    if (!note || !HIS_LOCAL::surveyReads(data_)) {
        co_await showError(QStringLiteral("Visit_data_cannot_be_sent"));
        co_return false;
    }
    if (rows_.empty()) {
        co_await showError(QStringLiteral("Please_select_tablets"));
        co_return false;
    }
    if (!rowsReady()) {
        if (view_) view_->showRowMessages();
        co_return false;
    }

    saving_ = true;
    emit changed();
    auto finger = co_await getPatientFingerPrint();
    if (!ticket) {
        // The fingerprint is overwritten even when this save no longer counts.
        if (finger) HIS_LOCAL::wipe(*finger);
        co_return false;
    }
    if (!finger) {
        // No fingerprint ends the save without a message from here; changed() lets the view see
        // that saving is over.
        saving_ = false;
        emit changed();
        co_return false;
    }

    CreateBodyEmdPrescription body;
    // Only "0" gives 0; an unset type or any other text gives 1.
    body.receiptType = receiptType_ == u"0" ? 0 : 1;
    body.receiptDiag = *diagnosis_;
    body.desc = Json(*note);
    body.doctorRegno = doctorRegNo;
    bool typed = false;
    const int type = prescriptionType_ ? prescriptionType_->toInt(&typed) : 0;
    // "2" is sent as 2, while an unset type or text that is not a number leaves typed false and
    // gives 1.
    body.prescriptionType = typed ? type : 1;
    body.patient = CreateBodyEmdPrescriptionDoctor{regNo_, std::move(*finger)};
    HIS_LOCAL::wipe(*finger);
    body.doctor = CreateBodyEmdPrescriptionDoctor{doctorRegNo, std::string()};
    CreateBodyEmdPrescriptionSurvey survey;
    survey.pulse = HIS_LOCAL::surveyValue(data_, "pulse");
    survey.maxPressure = HIS_LOCAL::surveyValue(data_, "maxPressure");
    survey.minPressure = HIS_LOCAL::surveyValue(data_, "minPressure");
    body.survey = std::move(survey);
    body.tablets = rows_;

    const auto reply = co_await EmdRepoImpl::instance().savePrescription(body);
    // Done before the ticket test, so the body's copy of the fingerprint is overwritten on
    // success, on failure and when the save was given up.
    if (body.patient->fingerImage) HIS_LOCAL::wipe(*body.patient->fingerImage);
    if (!ticket) co_return false;
    // Cleared before the popups below are awaited, so the form does not count as saving while a
    // message is open.
    saving_ = false;
    emit changed();
    if (reply.isSuccess) {
        co_await Ports::popup().success(QStringLiteral("Successfully_saved"));
        co_return true;
    }
    const QString shown = replyMessageOr(reply, QStringLiteral("Failed"));
    co_await showError(shown);
    co_return false;
}

} // namespace his

#include "moc_emd_prescription_provider.cpp"
