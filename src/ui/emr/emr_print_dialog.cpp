/*
 * Offers a visit's files as tiles, shows the PDF that the chosen ones produce and hands the choice
 * back to the caller. A tap on EmrPrintWidget opens the dialog through ask(); a tap on a tile
 * toggles its file in EmrPrintState, whose changed signal runs render(), which updates the ticks
 * and starts refreshPreview(). generatePdf() gathers pictures, logo and record data into an
 * outcome, which refreshPreview() shows and keeps in preview_ for printing and opening. These
 * steps are coroutines that can outlast the dialog, so after a wait they check before touching its
 * members.
 */
#include "ui/emr/emr_print_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/app/workstation_helpers.h"
#include "core/base/log.h"
#include "core/emr/emr_provider.h"
#include "core/lookup/emr_print_state.h"
#include "core/net/picture_cache.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/context_scope.h"
#include "ui/common/file_input_card.h"
#include "ui/common/flow_layout.h"
#include "ui/common/picture_views.h"
#include "ui/common/print/pdf_preview_dialog.h"
#include "ui/common/print/print_service.h"
#include "ui/emr/visit_record_print.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr int kTick = 20;
constexpr int kTickInset = 10;
constexpr int kBase64TileHeight = 100;
constexpr int kEmptyTile = 100;
const QString kJobName = QStringLiteral("visit-record");
// A translation key, not a text: refreshPreview() translates an outcome's errorKey before showing
// it.
constexpr const char* kNoPatientErrorKey = "Print_no_patient";

// Matches "image" anywhere in the media type, so "image/png" counts; a missing type counts as
// empty and does not.
bool isPicture(const FileExamItem& file) { return file.mediaType.value_or("").find("image") != std::string::npos; }
// Compares the whole media type, so a missing one or one with a suffix does not match.
bool isBase64Picture(const FileExamItem& file) { return file.mediaType == std::optional<std::string>("txt/plain"); }

// A white disc with a green tick: a chosen tile.
class TickMark : public QWidget {
public:
    explicit TickMark(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("emrPrintTick"));
        setFixedSize(kTick, kTick);
        // The tick lies over the tile's corner; without this it would take the mouse there and the
        // tap would not reach the tile.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme::current().paper);
        painter.drawEllipse(rect());
        // The inset of 3 on each side leaves the check a 14 px square inside the 20 px disc.
        Glyph::paint(painter, QRectF(rect()).adjusted(3, 3, -3, -3), Glyph::check, theme::current().success);
    }
};

// One file of the choice: its picture, its Base64 picture or an empty tile; a tap chooses it.
class FileTile : public QFrame {
public:
    // Takes over the content widget, which tileContent() makes without a parent. The tick is made
    // first and stays outside the layout, so the tile places and raises it by hand.
    FileTile(QWidget* content, std::function<void()> onTap, QWidget* parent)
        : QFrame(parent), onTap_(std::move(onTap)), tick_(new TickMark(this)) {
        setObjectName(QStringLiteral("emrPrintTile"));
        setCursor(Qt::PointingHandCursor);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        content->setParent(this);
        layout->addWidget(content);
        tick_->hide();
    }
    void setChosen(bool chosen) {
        setProperty("chosen", chosen);
        tick_->setVisible(chosen);
        // The content became a child after the tick and would otherwise be painted over it.
        tick_->raise();
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QFrame::resizeEvent(event);
        // Keeps the tick at the top right: a tile 300 wide puts it at x = 270, y = 10.
        tick_->move(width() - kTickInset - kTick, kTickInset);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // A release after the pointer has left the tile does not count as a tap.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) onTap_();
    }

private:
    std::function<void()> onTap_;
    TickMark* tick_;
};

// Makes the widget for one file without a parent, so the caller must adopt it. A picture without
// an address falls through to the empty tile, as do other media types.
QWidget* tileContent(const FileExamItem& file, const std::string& visitId, int pictureWidth) {
    if (isPicture(file)) {
        if (const auto address = file.getFileUrl(visitId))
            return new NetworkPicture(QUrl(QString::fromStdString(*address)), pictureWidth);
    } else if (isBase64Picture(file)) {
        const QImage image = QImage::fromData(QByteArray::fromBase64(QByteArray::fromStdString(file.base64.value_or(""))));
        auto* label = new QLabel;
        label->setObjectName(QStringLiteral("emrPrintBase64Picture"));
        // Data that does not decode gives a null image, which cannot be scaled; the label then
        // stays blank but keeps its height.
        if (!image.isNull()) label->setPixmap(QPixmap::fromImage(image.scaledToHeight(kBase64TileHeight, Qt::SmoothTransformation)));
        label->setFixedHeight(kBase64TileHeight);
        return label;
    }
    auto* empty = new QWidget;
    empty->setObjectName(QStringLiteral("emrPrintEmptyTile"));
    empty->setFixedSize(kEmptyTile, kEmptyTile);
    return empty;
}

// Gives an empty string when the JSON is not an object, the key is missing or its value is not a
// string, so callers need no checks of their own.
QString textOf(const Json& map, const char* key) {
    const auto it = map.is_object() ? map.find(key) : map.end();
    return it != map.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

} // namespace HIS_LOCAL
} // namespace

// --- EmrPrintDialog

EmrPrintDialog::EmrPrintDialog(QWidget* parent, Inputs inputs, EmrProvider* record)
    : DivavEduvAlertDialog(parent, QStringLiteral("Images")), inputs_(std::move(inputs)), record_(record),
      state_(new EmrPrintState(inputs_.visitId, inputs_.patientId, record, this)) {
    setObjectName(QStringLiteral("emrPrintDialog"));
    setBarrierDismissible(true);
    setBodyWidthFactor(0.8);
    const auto& t = theme::current();

    auto* row = new QWidget(body());
    row->setObjectName(QStringLiteral("emrPrintBody"));
    // Three quarters of the parent's height: 600 px for the fallback of 800.
    row->setFixedHeight(int((parent ? parent->height() : 800) * 0.75));
    auto* columns = new QHBoxLayout(row);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(t.space.md);
    auto* scroll = new QScrollArea(row);
    scroll->setObjectName(QStringLiteral("emrPrintTiles"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    tileBox_ = new QWidget(scroll->viewport());
    new FlowLayout(tileBox_, t.space.sm, t.space.sm);
    scroll->setWidget(tileBox_);
    columns->addWidget(scroll, 2);
    previewBox_ = new QWidget(row);
    previewBox_->setObjectName(QStringLiteral("emrPrintPreview"));
    auto* previewColumn = new QVBoxLayout(previewBox_);
    previewColumn->setContentsMargins(0, 0, 0, 0);
    auto* previewActions = new QHBoxLayout;
    previewActions->addStretch(1);
    auto* open = new AppIconButton(Glyph::openInNew, [this] { openPreview(); },
                                   AppIconButton::Options{.iconSize = 18, .width = 32, .height = 32,
                                                          .tooltip = translate("Print_emr")},
                                   previewBox_);
    open->setObjectName(QStringLiteral("emrPrintPreviewOpen"));
    previewActions->addWidget(open);
    auto* print = new AppSolidButton(translate("Print"), [this] { return printPreview(); }, previewBox_);
    print->setObjectName(QStringLiteral("emrPrintPreviewPrint"));
    previewActions->addWidget(print);
    previewColumn->addLayout(previewActions);
    columns->addWidget(previewBox_, 4);
    addChild(row);

    chosenCount_ = new QLabel(this);
    chosenCount_->setObjectName(QStringLiteral("emrPrintChosen"));
    auto* cancel = new AppOutlinedButton(translate("Cancel"), [this] { leave(); });
    cancel->setObjectName(QStringLiteral("emrPrintCancel"));
    // The answer is written before leave(), because ask() reads it once the modal has ended.
    // Cancel does not write it.
    save_ = new AppSolidButton(translate("Save"), [this]() -> QCoro::Task<void> {
        *answer_ = state_->chosen();
        leave(true);
        co_return;
    });
    save_->setObjectName(QStringLiteral("emrPrintSave"));
    setActions({chosenCount_, cancel, save_});
    connect(state_, &EmrPrintState::changed, this, &EmrPrintDialog::render);
    render();
}

QCoro::Task<std::vector<FileExamItem>> EmrPrintDialog::ask(QWidget* parent, Inputs inputs, EmrProvider* record) {
    auto* dialog = new EmrPrintDialog(parent, std::move(inputs), record);
    // Copied before the wait, so the result can be read afterwards without touching the dialog.
    const auto answer = dialog->answer_;
    co_await showModal(dialog);
    co_return *answer;
}

void EmrPrintDialog::buildTiles() {
    // Deferred, because a rebuild can be started by a tap whose handler is still running in one of
    // these tiles.
    for (QWidget* tile : tiles_) tile->deleteLater();
    tiles_.clear();
    const std::vector<FileExamItem>& files = state_->files();
    const int pictureWidth = (parentWidget() ? parentWidget()->width() : 1200) / 4;
    // The tap handlers look their file up by index in the current list, so they check that the
    // dialog still exists and that the index still fits.
    const QPointer<EmrPrintDialog> self(this);
    for (std::size_t i = 0; i < files.size(); ++i) {
        auto* tile = new HIS_LOCAL::FileTile(HIS_LOCAL::tileContent(files[i], inputs_.visitId, pictureWidth),
                                             [self, i] {
                                                 if (self && i < self->state_->files().size())
                                                     self->state_->toggle(self->state_->files()[i]);
                                             },
                                             tileBox_);
        tileBox_->layout()->addWidget(tile);
        tiles_.push_back(tile);
    }
    // Remembers what the tiles were built for; render() compares against both values.
    tiledFiles_ = files.size();
    tiledLoading_ = state_->isLoading();
}

void EmrPrintDialog::render() {
    setLoading(state_->isLoading());
    const std::vector<FileExamItem>& files = state_->files();
    // A toggle changes neither the count nor the loading flag, so the tiles stay and their
    // pictures need not be made again.
    if (files.size() != tiledFiles_ || state_->isLoading() != tiledLoading_) buildTiles();
    for (std::size_t i = 0; i < tiles_.size() && i < files.size(); ++i)
        static_cast<HIS_LOCAL::FileTile*>(tiles_[i])->setChosen(state_->isChosen(files[i]));
    // Reads, for example, "Chosen: 2 / 5" before translation.
    chosenCount_->setText(translate("Chosen") + QStringLiteral(": ") + QString::number(state_->chosen().size()) +
                          QStringLiteral(" / ") + QString::number(files.size()));
    // With no file chosen there is nothing to save, so Save is hidden and Cancel remains.
    save_->setVisible(!state_->chosen().empty());
    // Started without waiting, so several runs can overlap while the user taps; the ticket in
    // refreshPreview() sorts them out.
    if (!state_->isLoading()) (void)refreshPreview();
}

// Loads a picture once per address. A failed load is remembered as a null image, so later previews
// do not ask for it again.
QCoro::Task<QImage> EmrPrintDialog::picture(QString address) {
    if (const auto it = pictures_.find(address); it != pictures_.end()) co_return it->second;
    QPointer<EmrPrintDialog> self(this);
    const std::optional<QByteArray> bytes = co_await PictureCache::load(QUrl(address));
    QImage image;
    if (bytes) image.loadFromData(*bytes);
    // The dialog may have gone during the load; the image is still returned, but there is no cache
    // left to put it in.
    if (self) self->pictures_[address] = image;
    co_return image;
}

// Builds an imaging report when the record has a study and a visit record otherwise. Failures come
// back as an outcome with an error key.
QCoro::Task<print::PdfOutcome> EmrPrintDialog::generatePdf() {
    QPointer<EmrPrintDialog> self(this);
    // The choice, patient and study are copied before the first wait, so a toggle or a change of
    // record meanwhile cannot mix two states in one document.
    const std::vector<FileExamItem> chosen = state_->chosen();
    const std::optional<Patient> patient = record_ ? record_->patient() : std::nullopt;
    const std::optional<RadiologyStudy> study = record_ ? record_->study() : std::nullopt;
    // Every picture is asked for at once, then each is awaited.
    std::vector<QCoro::Task<QImage>> loads;
    QStringList base64;
    for (const FileExamItem& file : chosen) {
        if (HIS_LOCAL::isPicture(file)) {
            if (const auto address = file.getFileUrl(inputs_.visitId)) loads.push_back(picture(QString::fromStdString(*address)));
        } else if (HIS_LOCAL::isBase64Picture(file)) {
            base64 << QString::fromStdString(file.base64.value_or(""));
        }
    }
    std::vector<QImage> images;
    // Awaiting in the order of the choice keeps the pictures in that order, whichever load ends
    // first. Those that failed to load or decode are left out.
    for (auto& load : loads) {
        QImage image = co_await std::move(load);
        if (!image.isNull()) images.push_back(std::move(image));
    }
    // Everything below uses members, so a dialog closed during the loads ends the run here.
    if (!self) co_return print::PdfOutcome::failed(QStringLiteral("Print_failed"));
    // Fetched until the first result and then kept. A failed fetch stores a null image, which also
    // counts as loaded.
    if (!logo_) {
        const std::optional<QByteArray> bytes = co_await Helper::getCompanyLogo();
        if (!self) co_return print::PdfOutcome::failed(QStringLiteral("Print_failed"));
        QImage logo;
        if (bytes) logo.loadFromData(*bytes);
        logo_ = logo;
    }
    // Taken by reference only here, after the last wait; a co_await added below could leave it
    // pointing at replaced data.
    const Json& data = state_->mainData();
    const bool diagnosed = data.is_object() && data.contains("primary_diagnosis");
    // Comes before the patient check because the report accepts a missing patient, while the visit
    // record does not.
    if (study) {
        print::ImagingReportPrint form;
        form.patient = patient;
        form.study = *study;
        form.diagnosisCode = diagnosed ? print::diagnosisCodeOf(HIS_LOCAL::textOf(data, "primary_diagnosis")) : QString();
        form.images = std::move(images);
        co_return print::imagingReportPdf(form, state_->organization(), *logo_);
    }
    if (!patient) co_return print::PdfOutcome::failed(QString::fromLatin1(HIS_LOCAL::kNoPatientErrorKey));
    print::EmrPrint record;
    record.patient = *patient;
    record.values = data;
    // Without a visit, the date and practitioner keep their defaults.
    if (inputs_.visit) {
        record.visitDate = inputs_.visit->visitDate;
        record.practitioner = inputs_.visit->practitioner;
    }
    record.images = std::move(images);
    record.base64Images = base64;
    record.prescriptions = inputs_.prescriptions;
    co_return print::visitRecordPdf(record, state_->organization(), *logo_);
}

// Makes a new document and swaps it in for the old view, which stays visible until the new outcome
// is there.
QCoro::Task<void> EmrPrintDialog::refreshPreview() {
    const LoadSlot::Ticket ticket = previewSlot_.begin();
    print::PdfOutcome outcome = co_await generatePdf();
    // A run whose ticket no longer holds stops before touching any member, so it cannot replace
    // the view.
    if (!ticket) co_return;
    if (previewView_) previewView_->deleteLater();
    // The view can be null even for a good outcome; the label below then shows the general failure
    // text instead of an error key.
    previewView_ = outcome.ok() ? bytesPdfView(outcome.bytes, previewBox_) : nullptr;
    if (!previewView_) {
        auto* failure = new QLabel(outcome.ok() ? translate("Print_failed") : translate(outcome.errorKey), previewBox_);
        failure->setObjectName(QStringLiteral("emrPrintPreviewError"));
        failure->setAlignment(Qt::AlignCenter);
        failure->setWordWrap(true);
        previewView_ = failure;
    }
    previewBox_->layout()->addWidget(previewView_);
    // The view takes the height left under the button row. The cast matches the QVBoxLayout set in
    // the constructor.
    static_cast<QVBoxLayout*>(previewBox_->layout())->setStretchFactor(previewView_, 1);
    // Moved last, since the lines above still read the outcome; listeners to previewed() thus find
    // both the view and preview_ in place.
    preview_ = std::move(outcome);
    emit previewed();
}

// Does nothing until a first preview exists. The whole outcome is handed on, a failed one
// included.
QCoro::Task<void> EmrPrintDialog::printPreview() {
    if (!preview_) co_return;
    co_await print::printDocument(HIS_LOCAL::kJobName, *preview_);
}

void EmrPrintDialog::openPreview() {
    // Unlike printing, opening needs the bytes, so a failed outcome stops here. The new dialog
    // gets this dialog's parent, not this dialog, as its parent.
    if (!preview_ || !preview_->ok()) return;
    (void)showModal(new print::PdfPreviewDialog(parentWidget(), print::PrintJob{HIS_LOCAL::kJobName, preview_->bytes}));
}

// --- EmrPrintWidget

EmrPrintWidget::EmrPrintWidget(std::string patientId, std::function<std::vector<Prescription>()> prescriptions,
                               QWidget* parent)
    : QWidget(parent), patientId_(std::move(patientId)), prescriptions_(std::move(prescriptions)) {
    setObjectName(QStringLiteral("emrPrintWidget"));
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(theme::current().space.xs);
    auto* label = new QLabel(translate("Print_emr"), this);
    label->setObjectName(QStringLiteral("emrPrintWidgetLabel"));
    theme::follow(label, [label] {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, theme::current().primaryTone);
        label->setPalette(palette);
    });
    row->addWidget(label);
    row->addWidget(new AppGlyph(Glyph::print, 16, &theme::Tokens::primaryTone, this));
}

// Opens the dialog for the current visit and returns the chosen files; without a visit the list is
// empty and no dialog appears.
QCoro::Task<std::vector<FileExamItem>> EmrPrintWidget::printExamination() {
    if (!visit_) co_return std::vector<FileExamItem>{};
    EmrProvider* const* found = findContext<EmrProvider*>(this);
    // The record is optional: without one the dialog has neither patient nor study, and its
    // preview shows the no-patient message.
    EmrProvider* record = found ? *found : nullptr;
    EmrPrintDialog::Inputs inputs{visit_->id.value_or(""), patientId_, {}, visit_};
    // Asked for at each opening, so the print uses the prescriptions as they are now and not as
    // they were when the widget was made.
    if (prescriptions_) inputs.prescriptions = prescriptions_();
    std::vector<FileExamItem> chosen = co_await EmrPrintDialog::ask(window(), std::move(inputs), record);
    co_return chosen;
}

void EmrPrintWidget::mouseReleaseEvent(QMouseEvent* event) {
    // The tap does not wait for the dialog and drops the returned choice; a caller that needs the
    // files awaits printExamination() itself.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) (void)printExamination();
    QWidget::mouseReleaseEvent(event);
}

} // namespace his

#include "moc_emr_print_dialog.cpp"
