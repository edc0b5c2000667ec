/*
 * Previews picked files and keeps a card's list of them. The card's files_ is the source of truth:
 * choosing or removing a file changes it, tells onChanged_ and then rebuilds the row of entries
 * from scratch. Clicking an entry opens a dialog whose preview is chosen by the file's extension.
 * The preview helpers return null when they have nothing to show, so callers must check before
 * using the widget.
 */
#include "ui/common/file_input_card.h"

#include <QBoxLayout>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>

#include <algorithm>
#include <memory>

#include "core/base/log.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/popup_factory.h"
#include "ui/common/print/print_backend.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

constexpr int kCardHeight = 35;

// The text after the last "." of a name (the whole name when it has none).
QString extensionOf(const QString& name) { return name.mid(name.lastIndexOf(QLatin1Char('.')) + 1); }

} // namespace HIS_LOCAL
} // namespace

// A missing or undecodable file gives a null image and so no view. Pictures are only shrunk, never
// enlarged: with maxWidth 400, 1600 × 1200 becomes 400 × 300 and a 300 wide one stays. A maxWidth
// of zero or less sets no limit.
QWidget* fileImageView(const QString& path, int maxWidth, QWidget* parent) {
    QImageReader reader(path);
    QImage image = reader.read();
    if (image.isNull()) return nullptr;
    if (maxWidth > 0 && image.width() > maxWidth) image = image.scaledToWidth(maxWidth, Qt::SmoothTransformation);
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("fileImageView"));
    label->setPixmap(QPixmap::fromImage(image));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QWidget* filePdfView(const QString& path, QSize size, QWidget* parent) {
    print::PrintBackend* backend = print::printBackend();
    if (!backend) return nullptr;
    QWidget* view = backend->viewFile(path, parent).widget;
    if (!view) return nullptr;
    view->setObjectName(QStringLiteral("filePdfView"));
    // The sizes come from subtractions in the callers and can be negative, so they are raised to
    // zero.
    view->setFixedHeight(qMax(0, size.height()));
    view->setMinimumWidth(qMax(0, size.width()));
    return view;
}

// Shows a PDF held in memory. A backend error is logged and answered with null, the same result as
// having no backend.
QWidget* bytesPdfView(const QByteArray& bytes, QWidget* parent) {
    print::PrintBackend* backend = print::printBackend();
    if (!backend) return nullptr;
    const print::PdfView view = backend->viewBytes(bytes, parent);
    if (!view.error.isEmpty()) {
        diag::printError(view.error.toStdString());
        // The backend may have made a widget along with the error; deleting null does nothing.
        delete view.widget;
        return nullptr;
    }
    view.widget->setObjectName(QStringLiteral("bytesPdfView"));
    return view.widget;
}

// The type is judged by the name and not by the content, while the view reads from the path.
// "scan.v2.pdf" counts as "pdf", since only the part after the last dot matters. Other extensions
// have no preview.
QWidget* localFilePreview(const PickedFile& file, int width, int pdfHeight, QWidget* parent) {
    const QString extension = HIS_LOCAL::extensionOf(file.name);
    if (extension == QLatin1String("pdf")) return filePdfView(file.path, QSize(width, pdfHeight), parent);
    if (extension == QLatin1String("jpg") || extension == QLatin1String("jpeg") || extension == QLatin1String("png"))
        return fileImageView(file.path, width, parent);
    return nullptr;
}

FileViewDialog::FileViewDialog(QWidget* parent, const PickedFile& file) : DivavEduvAlertDialog(parent, file.name) {
    setObjectName(QStringLiteral("fileViewDialog"));
    setBarrierDismissible(false);
    const int width = bodyWidth() - theme::current().space.xl;
    const QScreen* screen = QGuiApplication::primaryScreen();
    // The preview leaves 300 pixels of the screen's height free: 1080 available gives 780. Without
    // a screen the result is -300, which filePdfView turns into 0.
    preview_ = localFilePreview(file, width, (screen ? screen->availableGeometry().height() : 0) - 300);
    // Without a preview the dialog still opens, with just the file's name as its title.
    if (preview_) addChild(preview_);
    bodyLayout()->addSpacing(theme::current().space.m);
}

MultipleFileInputCard::MultipleFileInputCard(OnChanged onChanged, bool allowMultiple, QWidget* parent)
    : QFrame(parent), onChanged_(std::move(onChanged)), allowMultiple_(allowMultiple) {
    setObjectName(QStringLiteral("multipleFileInputCard"));
    const auto& t = theme::current();
    setFixedHeight(HIS_LOCAL::kCardHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(t.space.m, 0, t.space.m, 0);
    row->setSpacing(t.space.md);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("fileInputList"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* strip = new QWidget;
    strip->setAutoFillBackground(false);
    list_ = new QHBoxLayout(strip);
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(0);
    // This stretch stays the last item and pushes the entries to the left; rebuild relies on it
    // being there.
    list_->addStretch(1);
    scroll->setWidget(strip);
    row->addWidget(scroll, 1);
    auto* add = new AppIconButton(Glyph::plus, [this] { chooseFile(); },
                                  AppIconButton::Options{std::nullopt, 20, 20, 20, {}, &theme::Tokens::mutedText}, this);
    add->setObjectName(QStringLiteral("fileInputAdd"));
    row->addWidget(add);
}

QString MultipleFileInputCard::sizeLimitMessage() {
    return fileSizeLimitText(kSizeLimitMb);
}

// Appends the picked files that pass the checks, then reports the whole list once, not once per
// file.
QCoro::Task<void> MultipleFileInputCard::chooseFile() {
    // The card can be destroyed while the picker is open, so it is checked again before any member
    // is used.
    QPointer<MultipleFileInputCard> self(this);
    const FilePick pick = co_await filePicker().pickFiles(this, allowMultiple_);
    if (!self) co_return;
    if (!pick.error.isEmpty()) {
        diag::print(pick.error.toStdString());
        co_return;
    }
    bool added = false;
    for (const PickedFile& file : pick.files) {
        // Files are told apart by path. files_ grows during the loop, so a path repeated within
        // one pick is caught as well.
        const bool chosen = std::any_of(files_.begin(), files_.end(),
                                        [&](const PickedFile& f) { return f.path == file.path; });
        if (chosen) {
            PopupFactory::showInfo(this, QStringLiteral("File already chosen"));
            // A duplicate or an oversized file ends the loop, which keeps it to one message per
            // pick. Files accepted before it stay: for A, a duplicate B and C, A is added and C is
            // not looked at.
            break;
        }
        if (aboveSizeLimit(file.size, kSizeLimitMb)) {
            PopupFactory::showInfo(this, sizeLimitMessage());
            break;
        }
        if (!QFileInfo(file.path).isReadable()) {
            diag::print(("Cannot read " + file.path).toStdString());
            // An unreadable file is only logged, and the files after it still get their turn.
            continue;
        }
        files_.append(file);
        added = true;
    }
    if (!added) co_return;
    if (onChanged_) onChanged_(files_);
    // The callback may destroy the card, so the pointer is checked once more before the rebuild.
    if (self) rebuild();
}

// Replaces the list without calling onChanged_, so an owner can set files from inside its own
// callback without starting a loop. The checks in chooseFile are not applied here.
void MultipleFileInputCard::setFiles(QList<PickedFile> files) {
    files_ = std::move(files);
    rebuild();
}

void MultipleFileInputCard::removeFile(int index) {
    if (index < 0 || index >= files_.size()) return;
    files_.removeAt(index);
    // As in chooseFile, the callback is free to destroy the card.
    QPointer<MultipleFileInputCard> self(this);
    if (onChanged_) onChanged_(files_);
    if (self) rebuild();
}

// The file is taken by value, so the coroutine keeps its own copy while the dialog is open, even
// if the list changes meanwhile.
QCoro::Task<void> MultipleFileInputCard::showFileViewDialog(PickedFile file) {
    co_await showModal(new FileViewDialog(this, file));
}

void MultipleFileInputCard::paintEvent(QPaintEvent*) {
    // A white box with a light shadow one pixel below.
    const auto& t = theme::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // The box leaves one pixel at each side and two at the bottom. At height 35 it covers 0 to 33;
    // moved down by one and grown by one all round, the shadow covers 0 to 35 and just fits the
    // card.
    const QRectF box = QRectF(rect()).adjusted(1, 0, -1, -2);
    p.setBrush(theme::withAlpha(t.grey, 51));
    p.drawRoundedRect(box.translated(0, 1).adjusted(-1, -1, 1, 1), t.radius.lg, t.radius.lg);
    p.setBrush(t.card);
    p.drawRoundedRect(box, t.radius.lg, t.radius.lg);
}

// Drops every entry and makes new ones, which keeps the index held by each remove button in step
// with files_.
void MultipleFileInputCard::rebuild() {
    // Stopping at one item leaves the closing stretch in place.
    while (list_->count() > 1) {
        QLayoutItem* item = list_->takeAt(0);
        // A rebuild can start from a click on a button inside this very entry, so the widget must
        // outlive the current event. The layout item is not a QObject and is deleted at once.
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    const auto& t = theme::current();
    for (int i = 0; i < files_.size(); ++i) {
        auto* entry = new QWidget(list_->parentWidget());
        entry->setObjectName(QStringLiteral("fileInputEntry"));
        auto* row = new QHBoxLayout(entry);
        row->setContentsMargins(0, 0, t.space.md, 0);
        row->setSpacing(t.space.xs + 1);
        // The name button captures this copy, so it does not refer into files_, whose elements can
        // move.
        const PickedFile file = files_[i];
        auto* name = new AppTextButton(file.name, [this, file] { showFileViewDialog(file); }, entry);
        name->setObjectName(QStringLiteral("fileInputName"));
        name->setFont(theme::fontFor(t, t.bodySmall));
        name->setTextColor(t.text);
        row->addWidget(name);
        // The index stays right because every method that changes files_ ends in a rebuild;
        // removeFile checks its range all the same.
        auto* remove = new AppIconButton(Glyph::cross, [this, i] { removeFile(i); },
                                         AppIconButton::Options{std::nullopt, 15, 15, 15, {}, &theme::Tokens::mutedText},
                                         entry);
        remove->setObjectName(QStringLiteral("fileInputRemove"));
        row->addWidget(remove);
        // Inserting at i keeps the order of files_ and puts each entry before the stretch.
        list_->insertWidget(i, entry);
    }
}

} // namespace his

#include "moc_file_input_card.cpp"
