#pragma once

// The choices of the hearing-aid sale's patient-type dialog: the patient's category, the battery
// size, the delivered accessories, the battery count and the amount under the ХХҮГ contract, with
// the patient's photo. Made fresh with every dialog, so every opening starts from the defaults.
// The photo is the stored picture of the patient, downloaded once, unless a picture was picked
// in the dialog, which always wins.

#include <array>
#include <optional>
#include <string>

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QStringList>
#include <QUrl>

#include "core/base/json.h"

namespace his {

class ZarnPatientTypeState : public QObject {
    Q_OBJECT
public:
    static constexpr std::size_t kAccessoryCount = 4;

    explicit ZarnPatientTypeState(QObject* parent = nullptr);

    // "Хөгжлийн бэрхшээлтэй иргэн", "Ахмад настан", "Бусад иргэн".
    static const QStringList& patientCategories();
    // "10", "13", "312", "675".
    static const QStringList& batterySizes();
    // "Заавар ном", "Хайрцаг", "Зай", "Хяналтын карт".
    static const QStringList& accessories();

    const QString& category() const { return category_; }
    const QString& batterySize() const { return batterySize_; }
    const std::array<bool, kAccessoryCount>& accessoryFlags() const { return flags_; }
    const QString& batteryCount() const { return batteryCount_; }
    const QString& agencyAmount() const { return agencyAmount_; }
    const std::optional<QByteArray>& photo() const { return photo_; }

    // A tile of the single-choice lists: its text becomes the chosen one (a text not offered is
    // ignored).
    void chooseCategory(const QString& category);
    void chooseBatterySize(const QString& size);
    // An accessory's tile inverts its flag.
    void toggleAccessory(std::size_t index);
    // The two fields, as typed.
    void setBatteryCount(const QString& text) { batteryCount_ = text; }
    void setAgencyAmount(const QString& text) { agencyAmount_ = text; }
    // A picture picked in the dialog; a download that ends later leaves it.
    void setPickedPhoto(QByteArray bytes);

    // The address of the patient's stored picture: BASE_URL of the environment + "/file/file/" +
    // the path as one encoded segment; none without BASE_URL or without a path.
    static std::optional<QUrl> photoUrl(const std::string& imagePath);
    // Downloads the stored picture (outside the request pipeline); a reply other than 200 keeps
    // no photo.
    QCoro::Task<void> downloadImage(std::string imagePath);

    // {"photo" (Base64 text, or null), "patientCategory", "batteryType", "accessories" (four
    // flags), "batteryCount", "insuranceAmount"}.
    Json answer() const;

signals:
    void changed();

private:
    QString category_;
    QString batterySize_;
    std::array<bool, kAccessoryCount> flags_{};
    QString batteryCount_;
    QString agencyAmount_;
    std::optional<QByteArray> photo_;
    bool picked_ = false;
};

} // namespace his
