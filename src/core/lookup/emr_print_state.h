#pragma once

// What the print of an examination loads before the user picks its files: the logged-in
// organization, the two print fonts, the visit's files and endoscopy pictures, its main clinical
// texts and the study's pictures, one step after another.

#include <optional>
#include <string>
#include <vector>

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include "core/base/json.h"
#include "core/directory/organization.h"
#include "core/directory/registry_records.h"
#include "core/net/load_slot.h"

namespace his {

class EmrProvider;

class EmrPrintState : public QObject {
    Q_OBJECT
public:
    // `record` gives the patient, the study and the insurance text; none: neither is known.
    // Starts init() at once, without waiting for it.
    EmrPrintState(std::string visitId, std::string patientId, EmrProvider* record, QObject* parent = nullptr);

    const std::string& visitId() const { return visitId_; }
    const std::vector<FileExamItem>& files() const { return files_; }
    const std::vector<FileExamItem>& chosen() const { return chosen_; }
    const Json& mainData() const { return mainData_; }
    bool isLoading() const { return loading_; }
    const std::optional<Organization>& organization() const { return organization_; }
    const QByteArray& fontRegular() const { return fontRegular_; }
    const QByteArray& fontBold() const { return fontBold_; }

    // The five loads in order, then loading ends. Never throws.
    QCoro::Task<void> init();
    QCoro::Task<void> getFiles();
    QCoro::Task<void> getChiefComplaint();
    QCoro::Task<void> getStudyImages();

    // Ticks the file off or on (by name and media type).
    void toggle(const FileExamItem& file);
    bool isChosen(const FileExamItem& file) const;

    // The picture id: the study's instance uid, else the patient's register number as digits;
    // none when neither is at hand (a number that is not two letters and digits included).
    std::optional<std::string> imageId() const;

signals:
    void changed();

private:
    void loadOrganization();
    void loadFonts();

    std::string visitId_;
    std::string patientId_;
    QPointer<EmrProvider> record_;
    std::vector<FileExamItem> files_;
    std::vector<FileExamItem> chosen_;
    Json mainData_ = Json::object();
    bool loading_ = true;
    std::optional<Organization> organization_;
    QByteArray fontRegular_, fontBold_;
    LoadSlot loads_{this};
};

} // namespace his
