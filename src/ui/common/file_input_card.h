#pragma once

// The file input of forms: a one-line card of the chosen file names with a plus that opens the
// file picker, a remove mark per file and a preview dialog for PDF and picture files. It uploads
// nothing; the caller keeps the files it is told of.

#include <functional>

#include <QFrame>
#include <QList>
#include <QSize>

#include <QCoroTask>

#include "ui/common/divav_eduv_alert_dialog.h"
#include "ui/common/platform_choosers.h"

class QHBoxLayout;

namespace his {

// The picture of a file on disk, scaled down to `maxWidth` when wider; null when it does not
// decode.
QWidget* fileImageView(const QString& path, int maxWidth, QWidget* parent = nullptr);
// The PDF viewer of a file on disk at `size`; null when the file does not load as a PDF.
QWidget* filePdfView(const QString& path, QSize size, QWidget* parent = nullptr);
// The PDF viewer of a document's bytes; null when they do not load as a PDF (the load error
// goes to the debug log).
QWidget* bytesPdfView(const QByteArray& bytes, QWidget* parent = nullptr);

// The preview of a file on disk by the text after the last "." of its name, compared exactly:
// "pdf" the PDF viewer at `width` × `pdfHeight`, "jpg", "jpeg" and "png" the picture at most
// `width` wide; null for any other name, or when the file does not load.
QWidget* localFilePreview(const PickedFile& file, int width, int pdfHeight, QWidget* parent = nullptr);

// The preview of one chosen file, titled with its name; a press outside does not close it.
// "pdf" shows the PDF, "jpg", "jpeg" and "png" the picture (the extension compared exactly).
class FileViewDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    FileViewDialog(QWidget* parent, const PickedFile& file);
    // The preview shown; null when there is none.
    QWidget* preview() const { return preview_; }

private:
    QWidget* preview_ = nullptr;
};

class MultipleFileInputCard : public QFrame {
    Q_OBJECT
public:
    using OnChanged = std::function<void(const QList<PickedFile>&)>;
    // Files above this size in MiB are refused; one of exactly this size is taken.
    static constexpr double kSizeLimitMb = 5;

    explicit MultipleFileInputCard(OnChanged onChanged, bool allowMultiple = false, QWidget* parent = nullptr);

    const QList<PickedFile>& files() const { return files_; }
    // The caller's files, shown without telling the caller.
    void setFiles(QList<PickedFile> files);

    // Asks the picker and adds what it gave, in order, up to the first file refused (already
    // chosen, or above the limit, with an information popup). The caller is told of every
    // addition, also of the files taken before a refused one.
    QCoro::Task<void> chooseFile();
    // Takes out the file at `index` and tells the caller the remaining files.
    void removeFile(int index);
    QCoro::Task<void> showFileViewDialog(PickedFile file);

    // The text of the popup for a file above the limit.
    static QString sizeLimitMessage();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void rebuild();

    OnChanged onChanged_;
    bool allowMultiple_;
    QList<PickedFile> files_;
    QHBoxLayout* list_;
};

} // namespace his
