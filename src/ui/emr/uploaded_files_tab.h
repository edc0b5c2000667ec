#pragma once

// The record explorer's files tab: a 150 px column of the visit's uploaded files, the files
// picked from the disk that wait to be uploaded and "Attach_file", beside the preview of the
// file last tapped.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include "core/directory/registry_records.h"
#include "core/net/load_slot.h"
#include "core/net/request_helper.h"

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace his {

class AppIconButton;
class UploadedFilesState;

// A file's name in the brand colour: a tap runs the action, a double tap edits the text, and the
// check mark (or Enter) saves it. An empty text is refused with the "Name_cannot_be_empty" toast;
// `onSave` answering false keeps the field open.
class FileNameWidget : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString label;
        QString tooltip;
        std::function<void()> onTap;
        std::function<QCoro::Task<bool>(QString)> onSave;
    };
    explicit FileNameWidget(Options options, QWidget* parent = nullptr);

    QString label() const { return options_.label; }
    bool isEditing() const { return editing_; }
    QLineEdit* field() const { return field_; }
    void startEditing();
    QCoro::Task<void> save();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void render();

    Options options_;
    bool editing_ = false;
    QLabel* name_;
    QWidget* editor_;
    QLineEdit* field_;
};

class UploadedFilesTab : public QWidget {
    Q_OBJECT
public:
    UploadedFilesTab(std::string visitId, std::function<void(int)> onCount, QWidget* parent = nullptr);

    UploadedFilesState& state() const { return *state_; }
    // The uploaded files' names, then the chosen files' rows, in the column's order.
    std::vector<FileNameWidget*> uploadedNames() const;
    std::vector<QWidget*> chosenRows() const;
    // What the preview shows now; null when nothing.
    QWidget* preview() const { return preview_; }

    // Asks the picker for one file and takes it as the state allows, previewing it.
    QCoro::Task<void> chooseFile();
    // The preview of a chosen file by its extension ("pdf", "jpg", "jpeg", "png", compared
    // exactly); any other keeps the preview. The file becomes the selected one.
    void viewAttachment(const PickedFile& file);
    // The preview of an uploaded file by its media type: a picture, a PDF (downloaded), or an
    // endoscopy picture ("txt/plain", Base64); any other keeps the preview. None is selected.
    void viewFile(const FileExamItem& file);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void render();
    QWidget* chosenRow(const PickedFile& file, QWidget* parent);
    void setPreview(QWidget* preview);
    QCoro::Task<void> showRemotePdf(QUrl url);

    UploadedFilesState* state_;
    QWidget* column_;
    QVBoxLayout* entries_;
    QVBoxLayout* previewLayout_;
    QPointer<QWidget> preview_;
    LoadSlot previewSlot_{this};
};

} // namespace his
