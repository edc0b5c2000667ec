/*
 * Loads consent texts, cuts them for printing and uploads the signed area as a picture. Both
 * controllers fetch through a slot of their own and inherit the tick and the save from
 * ConsentSigning, whose upload has a separate slot, so a new fetch does not replace a running
 * upload. A load or upload raises its busy flag, emits changed, awaits the reply and tests its
 * ticket before it touches a member again. A failed load keeps what was held before.
 */
#include "core/app/registry/consent_controller.h"

#include <algorithm>

#include <QDate>
#include <QFileInfo>
#include <QRegularExpression>

#include "core/app/profile_menu_provider.h"
#include "core/app/ui_ports.h"
#include "core/base/clock.h"
#include "core/base/date_extensions.h"
#include "core/base/notifier.h"
#include "core/net/reply_message.h"
#include "core/net/request_helper.h"
#include "core/patient/patient_repo.h"
#include "core/store/translator.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// The date in the interface language's pattern; the Mongolian one where the table lacks it.
QString dateLine(const QDate& date, const char* patternKey, std::string_view mongolian) {
    const DateTime day = DateTime::local(date.year(), date.month(), date.day());
    return QString::fromStdString(DateTimeFormatting::formatPattern(day, translatedPattern(patternKey, mongolian)));
}

PickedFile signatureFile(const QString& path) {
    // The size is read from the disk here, so the capture must be fully written before this is
    // called.
    return PickedFile{path, QStringLiteral("signature.png"), QFileInfo(path).size()};
}

} // namespace HIS_LOCAL
} // namespace

QDate ConsentText::today() {
    const DateTime now = Clock::now().toLocal();
    return QDate(now.year(), now.month(), now.day());
}

QString ConsentText::formDate(const QDate& date) {
    return HIS_LOCAL::dateLine(date, "Date_pattern_full_day", "yyyy оны M-р сарын d");
}

QString ConsentText::embeddedDate(const QDate& date) {
    return HIS_LOCAL::dateLine(date, "Date_pattern_full_day_padded", "yyyy оны MM-р сарын dd");
}

QString ConsentText::printable(const QString& html) {
    // The class inside the brackets also matches line breaks, so a tag spread over two lines still
    // goes as one. Two tags side by side give two breaks.
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"), QRegularExpression::MultilineOption);
    QString text = html;
    return text.replace(tag, QStringLiteral("\n"));
}

QStringList ConsentText::chunks(const QString& text, int size) {
    QStringList out;
    // A size of zero would keep the loop below from ever advancing.
    if (size <= 0) return out;
    const QList<uint> points = text.toUcs4();
    const auto* first = reinterpret_cast<const char32_t*>(points.constData());
    for (qsizetype from = 0; from < points.size(); from += size) {
        // With 2500 code points and a size of 1000 the pieces start at 0, 1000 and 2000 and hold
        // 1000, 1000 and 500.
        const qsizetype count = std::min<qsizetype>(size, points.size() - from);
        out << QString::fromUcs4(first + from, count);
    }
    return out;
}

ConsentSigning::ConsentSigning(ConsentView& view, QObject* parent) : QObject(parent), view_(view) {}

void ConsentSigning::setAccepted(bool accepted) {
    if (accepted_ == accepted) return;
    accepted_ = accepted;
    emit changed();
}

QCoro::Task<void> ConsentSigning::save() {
    if (!accepted_) {
        co_await Ports::popup().warning(QStringLiteral("Please_accept_the_consent_policy"), QStringList());
        co_return;
    }
    // A second press during an upload ends here, before it captures again or takes a new ticket
    // that would replace the running one.
    if (saving_) co_return;
    const QString path = view_.captureToFile();
    if (path.isEmpty()) co_return;
    co_await uploadConsentFile(HIS_LOCAL::signatureFile(path), upload_.begin());
}

QCoro::Task<void> ConsentSigning::uploadConsentFile(PickedFile file, LoadSlot::Ticket ticket) {
    // Kept apart because the file is moved into the upload, while its path is still needed to
    // release the capture.
    const QString path = file.path;
    saving_ = true;
    emit changed();
    const ResponseHelper<std::string> reply = co_await uploadPicture(std::move(file));
    if (!ticket) co_return;
    saving_ = false;
    view_.releaseCapture(path);
    emit changed();
    // A success without a stored name cannot close the view with one, so it goes to the error
    // popup like a refusal.
    if (reply.isSuccess && reply.result) {
        view_.closeView(*reply.result);
        // The view has been told to close by now, so nothing of this object is used from here on.
        Notifier::success(translate("Consent_form_has_been_saved_successfully"));
        co_return;
    }
    co_await Ports::popup().error(replyMessageOr(reply, QStringLiteral("Error")));
}

ConsentFormController::ConsentFormController(ConsentView& view, QObject* parent) : ConsentSigning(view, parent) {}

QString ConsentFormController::contentHtml() const {
    if (consentForms_.empty()) return {};
    return QString::fromStdString(consentForms_.front().content.value_or(""));
}

QString ConsentFormController::latestUpdated() const {
    if (consentForms_.empty()) return ConsentText::today().toString(Qt::ISODate);
    const auto& changed = consentForms_.front().dateChanged;
    if (!changed) return {};
    return QString::fromStdString(DateTimeFormatting::toStringFormatted(*changed, "yyyy-MM-dd"));
}

BaseFilter ConsentFormController::searchFilter() {
    BaseFilter filter;
    filter.setRange(100, 0);
    // No sort is set, so which form counts as the first, the one shown and printed, is left to the
    // order of the reply.
    filter.setFilterAnd("type", "EQ", Json(kRegistrationType));
    return filter;
}

QCoro::Task<void> ConsentFormController::getConsent() {
    const LoadSlot::Ticket ticket = fetch_.begin();
    loading_ = true;
    emit changed();
    const auto reply = co_await PatientRepoImpl::instance().searchConsentForm(searchFilter());
    if (!ticket) co_return;
    if (reply.isSuccess && reply.result) consentForms_ = reply.result->data;
    loading_ = false;
    emit changed();
}

QStringList ConsentFormController::printChunks() const {
    if (consentForms_.empty()) return {};
    // Tags go before the cutting, so no piece can begin or end in the middle of one.
    return ConsentText::chunks(ConsentText::printable(contentHtml()), ConsentText::kChunkSize);
}

PatientConsentController::PatientConsentController(ConsentView& view, std::optional<std::string> consentFormId,
                                                   QObject* parent)
    : ConsentSigning(view, parent), consentFormId_(std::move(consentFormId)) {}

QCoro::Task<void> PatientConsentController::getConsent() {
    // Answered before the slot is begun, so the loading flag never rises without a request that
    // will lower it.
    if (!consentFormId_) {
        co_await Ports::popup().error(QStringLiteral("Patient_id_is_not_provided"));
        co_return;
    }
    const LoadSlot::Ticket ticket = fetch_.begin();
    loading_ = true;
    emit changed();
    const auto reply = co_await PatientRepoImpl::instance().getConsent(*consentFormId_);
    if (!ticket) co_return;
    if (reply.isSuccess && reply.result) consent_ = reply.result;
    loading_ = false;
    emit changed();
}

} // namespace his

#include "moc_consent_controller.cpp"
