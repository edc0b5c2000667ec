/*
 * Lists a visit's files in a column beside a preview, with names that can be edited in place. The
 * state object holds the uploaded files, the chosen ones and the selection; its changed signal
 * rebuilds the whole column, while taps and buttons call back into the state. The preview stands
 * outside that rebuild and stays until setPreview replaces it. A rebuild may come while a row's
 * own callback or coroutine is still running, so old widgets are deleted later and callbacks hold
 * guarded pointers.
 */
#include "ui/emr/uploaded_files_tab.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/base/log.h"
#include "core/base/notifier.h"
#include "core/emr/uploaded_files_state.h"
#include "core/net/crud.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_loading.h"
#include "ui/common/app_widgets.h"
#include "ui/common/file_input_card.h"
#include "ui/common/picture_views.h"
#include "ui/common/platform_choosers.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr int kColumnWidth = 150;
// The column's 150 px less the 2 px margin on either side; the heading of the chosen files is
// elided to the same width.
constexpr int kButtonWidth = 146;
constexpr int kButtonHeight = 24;
constexpr int kIconSize = 16;
// Taken off the window's height to get a PDF preview's height: a window of 1000 px gives 700 px.
constexpr int kPdfHeightMargin = 300;

// None becomes an empty string, so callers can pass optional fields straight on.
QString q(const std::optional<std::string>& text) { return QString::fromStdString(text.value_or("")); }

// A chosen file's row: a 2 px brand-coloured line at its start while it is the selected one.
class ChosenRow : public QWidget {
public:
    // The flag is fixed here, so a new selection shows only when render has built new rows.
    ChosenRow(bool selected, QWidget* parent) : QWidget(parent), selected_(selected) {
        setObjectName(QStringLiteral("chosenFileRow"));
        setProperty("selected", selected);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!selected_) return;
        QPainter painter(this);
        painter.fillRect(QRect(0, 0, 2, height()), theme::current().primaryTone);
    }

private:
    bool selected_;
};

} // namespace HIS_LOCAL
} // namespace

// --- FileNameWidget

FileNameWidget::FileNameWidget(Options options, QWidget* parent) : QWidget(parent), options_(std::move(options)) {
    // uploadedNames finds the widgets by this object name, so the two must change together.
    setObjectName(QStringLiteral("fileNameWidget"));
    setCursor(Qt::PointingHandCursor);
    setToolTip(options_.tooltip);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    name_ = new QLabel(options_.label, this);
    name_->setObjectName(QStringLiteral("fileNameLabel"));
    name_->setWordWrap(true);
    theme::follow(name_, [label = name_] {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, theme::current().primaryTone);
        label->setPalette(palette);
    });
    layout->addWidget(name_, 1);
    editor_ = new QWidget(this);
    auto* editRow = new QHBoxLayout(editor_);
    editRow->setContentsMargins(0, 0, 0, 0);
    editRow->setSpacing(theme::current().space.xs);
    field_ = new QLineEdit(editor_);
    field_->setObjectName(QStringLiteral("fileNameField"));
    // A QCoro task starts at once and goes on after its handle is dropped, so the result can be
    // discarded; save itself guards against the widget going away.
    connect(field_, &QLineEdit::returnPressed, this, [this] { (void)save(); });
    editRow->addWidget(field_, 1);
    auto* check = new AppIconButton(Glyph::check, [this] { (void)save(); },
                                    AppIconButton::Options{.iconSize = HIS_LOCAL::kIconSize, .width = 20, .height = 20,
                                                           .colorRole = &theme::Tokens::primaryTone},
                                    editor_);
    check->setObjectName(QStringLiteral("fileNameSave"));
    editRow->addWidget(check);
    layout->addWidget(editor_, 1);
    render();
}

// The label and the editor share one layout and exactly one of them is visible, as editing_ says.
void FileNameWidget::render() {
    name_->setVisible(!editing_);
    editor_->setVisible(editing_);
}

// The field is refilled from the options' label, so a second call during an edit drops what was
// typed. The editor is shown first, as a hidden field can't take the focus at once.
void FileNameWidget::startEditing() {
    editing_ = true;
    field_->setText(options_.label);
    render();
    field_->setFocus();
}

// Closes the editor only when the text is not empty and onSave answers true. The label itself is
// not changed here: the new name shows once the owner builds a new widget from fresh data.
QCoro::Task<void> FileNameWidget::save() {
    const QString text = field_->text();
    if (text.isEmpty()) {
        Notifier::error(translate("Name_cannot_be_empty"));
        co_return;
    }
    // The widget may be deleted while the save is awaited. The guard is therefore tested before
    // any member is touched again.
    QPointer<FileNameWidget> self(this);
    // Without an onSave the edit counts as saved and the editor simply closes.
    bool saved = true;
    if (options_.onSave) saved = co_await options_.onSave(text);
    if (!self || !saved) co_return;
    editing_ = false;
    render();
}

// A double click arrives as press, release, double click, release. The first release runs the tap;
// the second doesn't, because editing_ is true by then. The tap may rebuild the column, but this
// widget is then only marked for later deletion, so the base call still has a live object.
void FileNameWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (!editing_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        options_.onTap)
        options_.onTap();
    QWidget::mouseReleaseEvent(event);
}

void FileNameWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!editing_ && event->button() == Qt::LeftButton) startEditing();
    QWidget::mouseDoubleClickEvent(event);
}

// --- UploadedFilesTab

UploadedFilesTab::UploadedFilesTab(std::string visitId, std::function<void(int)> onCount, QWidget* parent)
    : QWidget(parent), state_(new UploadedFilesState(std::move(visitId), std::move(onCount), this)) {
    setObjectName(QStringLiteral("uploadedFilesTab"));
    const auto& t = theme::current();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(t.space.md);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("uploadedFilesColumn"));
    scroll->setFixedWidth(HIS_LOCAL::kColumnWidth);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column_ = new QWidget(scroll->viewport());
    column_->setProperty("card", true);
    entries_ = new QVBoxLayout(column_);
    entries_->setContentsMargins(2, t.space.sm, 2, t.space.sm);
    entries_->setSpacing(t.space.sm);
    scroll->setWidget(column_);
    row->addWidget(scroll);

    auto* previewBox = new QWidget(this);
    previewBox->setObjectName(QStringLiteral("uploadedFilesPreview"));
    previewLayout_ = new QVBoxLayout(previewBox);
    previewLayout_->setContentsMargins(0, 0, 0, 0);
    row->addWidget(previewBox, 1);

    // changed tells only of later changes, so one direct render is needed to show the column at
    // the start.
    connect(state_, &UploadedFilesState::changed, this, &UploadedFilesTab::render);
    render();
}

// Only direct children count, because each chosen file's row holds a FileNameWidget of its own one
// level deeper. Widgets from an earlier render can still be children here and are left out by
// their mark.
std::vector<FileNameWidget*> UploadedFilesTab::uploadedNames() const {
    std::vector<FileNameWidget*> out;
    for (auto* name : column_->findChildren<FileNameWidget*>(QStringLiteral("fileNameWidget"), Qt::FindDirectChildrenOnly))
        if (!name->property("deleted").toBool()) out.push_back(name);
    return out;
}

std::vector<QWidget*> UploadedFilesTab::chosenRows() const {
    std::vector<QWidget*> out;
    for (auto* row : column_->findChildren<QWidget*>(QStringLiteral("chosenFileRow"), Qt::FindDirectChildrenOnly))
        if (!row->property("deleted").toBool()) out.push_back(row);
    return out;
}

// Rebuilds the column from the state instead of updating it, so a name being edited goes back to
// its plain label.
void UploadedFilesTab::render() {
    // takeAt hands the item over to the caller, so it must be deleted here. The stretch at the end
    // is an item without a widget.
    while (QLayoutItem* item = entries_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Deferred deletion leaves the widget a child of the column until the event loop runs;
            // this mark keeps it out of uploadedNames and chosenRows meanwhile.
            w->setProperty("deleted", true);
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    const auto& t = theme::current();
    auto* title = new QLabel(translate("Uploaded_files"), column_);
    title->setObjectName(QStringLiteral("uploadedFilesTitle"));
    title->setFont(theme::fontFor(t, t.titleSmall));
    entries_->addWidget(title);
    const QPointer<UploadedFilesTab> self(this);
    for (const FileExamItem& file : state_->files()) {
        // The description wins over the file name when it is not empty: "Blood test" for
        // "scan01.pdf" shows "Blood test".
        const QString label = file.description && !file.description->empty() ? HIS_LOCAL::q(file.description)
                                                                              : HIS_LOCAL::q(file.name);
        // Stays empty, giving no tooltip, unless the creator is an object with a text under
        // "fullName".
        QString uploader;
        if (file.creatorUser && file.creatorUser->is_object())
            if (const auto it = file.creatorUser->find("fullName"); it != file.creatorUser->end() && it->is_string())
                uploader = QString::fromStdString(it->get<std::string>());
        // The file's name is the key for saving; what the user edits is the description.
        const std::string name = file.name.value_or("");
        entries_->addWidget(new FileNameWidget(
            {.label = label,
             .tooltip = uploader,
             .onTap = [self, file] { if (self) self->viewFile(file); },
             .onSave = [self, name](QString text) -> QCoro::Task<bool> {
                 // The captures live in the lambda, not in the coroutine's frame, and the lambda
                 // goes with its widget. Should the column be rebuilt during the await, self and
                 // name are gone, so only the local result is read afterwards.
                 if (!self) co_return false;
                 const std::string description = text.toStdString();
                 const bool saved = co_await self->state_->saveDescription(name, description);
                 co_return saved;
             }},
            column_));
    }
    entries_->addWidget(new AppDivider(1, column_));
    if (!state_->chosen().empty()) {
        auto* heading = new QLabel(column_);
        heading->setObjectName(QStringLiteral("attachedHeading"));
        const QString text = translate("Attached") + QStringLiteral(" (") + translate("Not_uploaded") + QLatin1Char(')');
        heading->setText(heading->fontMetrics().elidedText(text, Qt::ElideRight, HIS_LOCAL::kButtonWidth));
        heading->setToolTip(text);
        entries_->addWidget(heading);
        for (const PickedFile& file : state_->chosen()) entries_->addWidget(chosenRow(file, column_));
    }
    auto* attach = new AppSolidButton(translate("Attach_file"), [self]() -> QCoro::Task<void> {
        if (self) co_await self->chooseFile();
    }, column_);
    attach->setObjectName(QStringLiteral("attachFileButton"));
    attach->setFixedSize(HIS_LOCAL::kButtonWidth, HIS_LOCAL::kButtonHeight);
    entries_->addWidget(attach);
    // Takes up the spare height, so that the entries stay together at the top.
    entries_->addStretch(1);
}

// Builds one row with the name, a remove button and either an upload button or a busy sign. The
// row counts as selected when its name equals the state's selected name.
QWidget* UploadedFilesTab::chosenRow(const PickedFile& file, QWidget* parent) {
    auto* row = new HIS_LOCAL::ChosenRow(state_->selected() == file.name, parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(4, 0, 0, 0);
    layout->setSpacing(2);
    const QPointer<UploadedFilesTab> self(this);
    // The callbacks hold copies of the name or the file, because the reference passed in need only
    // be good during this call.
    const QString name = file.name;
    layout->addWidget(new FileNameWidget(
        {.label = file.name,
         .onTap = [self, file] { if (self) self->viewAttachment(file); },
         .onSave = [self, name](QString text) -> QCoro::Task<bool> {
             // The answer is true in each case, so the editor closes. An empty text doesn't come
             // this far, as FileNameWidget refuses it.
             if (self) self->state_->rename(name, text.toStdString());
             co_return true;
         }},
        row), 1);
    const AppIconButton::Options icon{.iconSize = HIS_LOCAL::kIconSize, .width = 20, .height = 20};
    auto* remove = new AppIconButton(Glyph::clear, [self, name] { if (self) self->state_->remove(name); }, icon, row);
    remove->setObjectName(QStringLiteral("chosenFileRemove"));
    layout->addWidget(remove);
    // The flag belongs to the whole state, not to one file: while it is set, every chosen row
    // shows the busy sign and none offers an upload.
    if (state_->isUploading()) {
        auto* busy = new AppLoadingAnimation(HIS_LOCAL::kIconSize, HIS_LOCAL::kIconSize, row);
        busy->setObjectName(QStringLiteral("chosenFileUploading"));
        layout->addWidget(busy);
    } else {
        auto* upload = new AppIconButton(Glyph::upload, [self, file] {
            if (self) (void)self->state_->uploadFile(file);
        }, AppIconButton::Options{.iconSize = HIS_LOCAL::kIconSize, .width = 20, .height = 20,
                                  .colorRole = &theme::Tokens::primaryTone}, row);
        upload->setObjectName(QStringLiteral("chosenFileUpload"));
        layout->addWidget(upload);
    }
    return row;
}

// Only the first picked file is used. A picker error goes to the log without a toast, and an empty
// pick changes nothing.
QCoro::Task<void> UploadedFilesTab::chooseFile() {
    QPointer<UploadedFilesTab> self(this);
    const FilePick pick = co_await filePicker().pickFiles(this, false);
    // The tab may be closed while the chooser is open.
    if (!self) co_return;
    if (!pick.error.isEmpty()) {
        diag::print("File picker: " + pick.error.toStdString());
        co_return;
    }
    if (pick.files.isEmpty()) co_return;
    const PickedFile file = pick.files.front();
    // A file the state refuses is not previewed either.
    if (state_->choose(file)) viewAttachment(file);
}

void UploadedFilesTab::viewAttachment(const PickedFile& file) {
    const QWidget* host = window();
    if (QWidget* view = localFilePreview(file, previewLayout_->parentWidget()->width(),
                                         host->height() - HIS_LOCAL::kPdfHeightMargin))
        setPreview(view);
    // Runs even when no preview could be made, so the row is marked while the earlier preview
    // stays.
    state_->select(file.name);
}

// Picks the preview by media type, testing for a picture first. "image/jpeg" takes the first
// branch and gets a quarter of the window's width, 400 px in a window of 1600. Without an address
// the picture and PDF branches leave the preview alone.
void UploadedFilesTab::viewFile(const FileExamItem& file) {
    const std::string media = file.mediaType.value_or("");
    const std::optional<std::string> address = file.getFileUrl(state_->visitId());
    if (media.find("image") != std::string::npos) {
        if (address) setPreview(new NetworkPicture(QUrl(QString::fromStdString(*address)), window()->width() / 4));
    } else if (media.find("pdf") != std::string::npos) {
        if (address) (void)showRemotePdf(QUrl(QString::fromStdString(*address)));
    } else if (media == "txt/plain") {
        // The picture's bytes are in the record itself, so no address is needed. Missing or
        // undecodable data gives a null image, and the preview stays as it was.
        const QImage image = QImage::fromData(QByteArray::fromBase64(QByteArray::fromStdString(file.base64.value_or(""))));
        if (!image.isNull()) setPreview(new FittedPicture(image));
    }
    state_->clearSelection();
}

QCoro::Task<void> UploadedFilesTab::showRemotePdf(QUrl url) {
    // Taken before the download and tested right after it. A setPreview call in between cancels
    // the slot, and the late bytes are then dropped before any member is used.
    const LoadSlot::Ticket ticket = previewSlot_.begin();
    const std::optional<QByteArray> bytes = co_await Crud::requestBytes(url, this);
    if (!ticket || !bytes) co_return;
    if (QWidget* view = bytesPdfView(*bytes)) {
        // A window lower than the margin would give a negative height: 250 px gives 0 here, not
        // -50.
        view->setFixedHeight(qMax(0, window()->height() - HIS_LOCAL::kPdfHeightMargin));
        setPreview(view);
    }
}

// Takes over the widget, which must be a new one: passing the present preview again would delete
// it.
void UploadedFilesTab::setPreview(QWidget* preview) {
    // A download still on its way shows nothing once another preview is set.
    previewSlot_.cancel();
    if (preview_) preview_->deleteLater();
    preview_ = preview;
    // setParent hides a widget, so the show at the end is needed.
    preview->setParent(previewLayout_->parentWidget());
    previewLayout_->addWidget(preview, 1);
    preview->show();
}

// The colour is read at each paint, so a change of theme needs no more than a repaint.
void UploadedFilesTab::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), theme::current().pageBackground);
}

} // namespace his

#include "moc_uploaded_files_tab.cpp"
