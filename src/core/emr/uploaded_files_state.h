#pragma once

// The record explorer's files tab: the visit's uploaded files and endoscopy pictures (counted for
// the tab's badge), and the files picked from the disk that wait, each with its description, to
// be uploaded one at a time.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/directory/registry_records.h"
#include "core/net/load_slot.h"
#include "core/net/request_helper.h"

namespace his {

class UploadedFilesState : public QObject {
    Q_OBJECT
public:
    static constexpr double kSizeLimitMb = 200.0;

    // Starts getFiles at once.
    UploadedFilesState(std::string visitId, std::function<void(int)> onCount, QObject* parent = nullptr);

    const std::string& visitId() const { return visitId_; }
    const std::vector<FileExamItem>& files() const { return files_; }
    const std::vector<PickedFile>& chosen() const { return chosen_; }
    // The name of the chosen file being previewed; none while an uploaded one (or nothing) is.
    const std::optional<QString>& selected() const { return selected_; }
    bool isUploading() const { return uploading_; }
    // The description sent with a chosen file; "" when it has none.
    std::string descriptionOf(const QString& name) const;

    // The examination files followed by the endoscopy pictures (the pictures are asked first);
    // the count goes to the opener. Never throws.
    QCoro::Task<void> getFiles();

    // Takes a picked file, its name as its description, and selects it. A file named like a
    // chosen one (from any folder) or above the limit is refused with an information popup:
    // false.
    bool choose(const PickedFile& file);
    void select(const QString& name);
    void clearSelection();
    void remove(const QString& name);
    void rename(const QString& name, std::string description);

    // Uploads a chosen file with its description and the logged-in practitioner as its creator.
    // Success: the "Uploaded" toast, the file leaves the chosen ones and the list loads again;
    // failure: the server's message (or "Error") in a popup, and the file stays. Never throws.
    QCoro::Task<bool> uploadFile(PickedFile file);
    // Sends a new description of an uploaded file; the list is not loaded again. An empty text is
    // refused with the "Name_cannot_be_empty" toast, nothing sent. Never throws.
    QCoro::Task<bool> saveDescription(std::string name, std::string description);

signals:
    void changed();

private:
    std::string visitId_;
    std::function<void(int)> onCount_;
    std::vector<FileExamItem> files_;
    std::vector<PickedFile> chosen_;
    std::optional<QString> selected_;
    bool uploading_ = false;
    std::map<QString, std::string> descriptions_;
    LoadSlot filesSlot_{this};
};

} // namespace his
