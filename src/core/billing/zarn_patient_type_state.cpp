/*
 * Holds the choices of a form about a patient's category, battery size, accessories and photo, and
 * writes them out as one JSON object. Choices are checked against fixed lists before they are
 * stored, and changed() is emitted only when one is accepted. The photo can come from the user or
 * from a download of a stored image, and a picked photo wins whichever arrives first. answer()
 * reads the current state and can be called at any time.
 */
#include "core/billing/zarn_patient_type_state.h"

#include <utility>

#include <QPointer>

#include "core/app/workstation_helpers.h"
#include "core/net/picture_cache.h"
#include "core/store/env.h"

namespace his {

// Starts on the last category and the first battery size, so reordering those lists changes the
// defaults.
ZarnPatientTypeState::ZarnPatientTypeState(QObject* parent)
    : QObject(parent), category_(patientCategories().back()), batterySize_(batterySizes().front()) {}

const QStringList& ZarnPatientTypeState::patientCategories() {
    static const QStringList categories{QStringLiteral("Хөгжлийн бэрхшээлтэй иргэн"), QStringLiteral("Ахмад настан"),
                                        QStringLiteral("Бусад иргэн")};
    return categories;
}

const QStringList& ZarnPatientTypeState::batterySizes() {
    static const QStringList sizes{QStringLiteral("10"), QStringLiteral("13"), QStringLiteral("312"), QStringLiteral("675")};
    return sizes;
}

const QStringList& ZarnPatientTypeState::accessories() {
    static const QStringList names{QStringLiteral("Заавар ном"), QStringLiteral("Хайрцаг"), QStringLiteral("Зай"),
                                   QStringLiteral("Хяналтын карт")};
    return names;
}

void ZarnPatientTypeState::chooseCategory(const QString& category) {
    // Text that is not exactly in the list is ignored: the old choice stays and no signal is sent.
    if (!patientCategories().contains(category)) return;
    category_ = category;
    emit changed();
}

void ZarnPatientTypeState::chooseBatterySize(const QString& size) {
    if (!batterySizes().contains(size)) return;
    batterySize_ = size;
    emit changed();
}

void ZarnPatientTypeState::toggleAccessory(std::size_t index) {
    // An index past the end is ignored, which keeps the access below within bounds.
    if (index >= flags_.size()) return;
    flags_[index] = !flags_[index];
    emit changed();
}

void ZarnPatientTypeState::setPickedPhoto(QByteArray bytes) {
    photo_ = std::move(bytes);
    // Never reset in this code; it makes a download that finishes later drop its bytes.
    picked_ = true;
}

std::optional<QUrl> ZarnPatientTypeState::photoUrl(const std::string& imagePath) {
    if (imagePath.empty()) return std::nullopt;
    std::optional<std::string> base;
    try {
        base = Env::get("BASE_URL");
    } catch (const EnvNotInitializedError&) {
    }
    // The base is only checked here; the URL itself comes from PictureCache.
    if (!base || base->empty()) return std::nullopt;
    const QUrl url = PictureCache::fileUrl(QString::fromStdString(imagePath));
    if (!url.isValid() || url.isEmpty()) return std::nullopt;
    return url;
}

QCoro::Task<void> ZarnPatientTypeState::downloadImage(std::string imagePath) {
    const std::optional<QUrl> url = photoUrl(imagePath);
    if (!url) co_return;
    // The form may be closed while the download runs, so the object is watched through a QPointer
    // across the co_await.
    const QPointer<ZarnPatientTypeState> self(this);
    std::optional<QByteArray> bytes = co_await Helper::fetchFileDirectly(*url);
    // self must be tested first, because picked_ belongs to an object that may be gone. A failed
    // download leaves the photo as it was.
    if (!self || picked_ || !bytes) co_return;
    photo_ = std::move(bytes);
}

Json ZarnPatientTypeState::answer() const {
    Json out = Json::object();
    // The photo travels as Base64 text, or as null when there is none.
    out["photo"] = photo_ ? Json(photo_->toBase64().toStdString()) : Json();
    out["patientCategory"] = category_.toStdString();
    out["batteryType"] = batterySize_.toStdString();
    Json flags = Json::array();
    // The flags are written without names, so a reader has to rely on their position.
    for (bool flag : flags_) flags.push_back(flag);
    out["accessories"] = std::move(flags);
    out["batteryCount"] = batteryCount_.toStdString();
    // The key differs from the member's name; like the battery count, the value is sent as text,
    // not as a number.
    out["insuranceAmount"] = agencyAmount_.toStdString();
    return out;
}

} // namespace his

#include "moc_zarn_patient_type_state.cpp"
