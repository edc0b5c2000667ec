/*
 * Asks the user for a date, a time, a printer or files, and gives the reply to a coroutine as a
 * typed value. The date, time and printer panels leave with a QVariant; the functions that show
 * them await showModal, check that value and turn anything unusable into nullopt. Files go another
 * way: a QFileDialog is opened without blocking, and an awaiter resumes the picking coroutine when
 * the dialog finishes or is destroyed. The file picker and the printer chooser are reached through
 * process-wide slots, which are filled on first use and can be replaced by a setter.
 */
#include "ui/common/platform_choosers.h"

#include <coroutine>
#include <memory>

#include <QBoxLayout>
#include <QCalendarWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QTimeEdit>

#include <QTimer>

#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/print/print_backend.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// Cancel and OK at the end of a chooser.
QHBoxLayout* buttonRow(ModalSurface* surface, const QString& prefix, std::function<void()> onOk) {
    // The row starts without a parent and belongs to the layout the caller adds it to, while the
    // buttons are children of the panel. The prefix keeps object names distinct per chooser:
    // "dateChooser" gives "dateChooserCancel" and "dateChooserOk".
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 8, 0, 0);
    row->addStretch(1);
    auto* cancel = new AppTextButton(translate("Cancel"), [surface] { surface->leave(); }, surface->panel());
    cancel->setObjectName(prefix + QStringLiteral("Cancel"));
    auto* ok = new AppTextButton(translate("OK"), std::move(onOk), surface->panel());
    ok->setObjectName(prefix + QStringLiteral("Ok"));
    for (AppTextButton* b : {cancel, ok}) {
        b->setTextColor(theme::current().primaryTone);
        row->addWidget(b);
    }
    return row;
}

// The chooser's light scheme: the brand colour as its highlight.
QPalette chooserPalette(QPalette palette) {
    const auto& t = theme::current();
    palette.setColor(QPalette::Highlight, t.primaryTone);
    palette.setColor(QPalette::HighlightedText, t.onPrimary);
    palette.setColor(QPalette::Base, t.dialog);
    palette.setColor(QPalette::Window, t.dialog);
    palette.setColor(QPalette::Text, t.text);
    return palette;
}

} // namespace HIS_LOCAL
} // namespace

PlatformDateChooser::PlatformDateChooser(QWidget* parent, QDate first, QDate last, QDate initial)
    : ModalSurface(parent) {
    setObjectName(QStringLiteral("platformDateChooser"));
    auto* box = new QVBoxLayout;
    box->setContentsMargins(16, 16, 16, 12);
    calendar_ = new QCalendarWidget(panel());
    calendar_->setObjectName(QStringLiteral("dateChooserCalendar"));
    calendar_->setFirstDayOfWeek(Qt::Monday);
    // Both bounds can be chosen. An initial date outside them is moved to the nearer bound by the
    // calendar, so OK cannot answer a date out of range. Qt ignores the call if either bound is an
    // invalid date.
    calendar_->setDateRange(first, last);
    calendar_->setSelectedDate(initial);
    calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar_->setPalette(HIS_LOCAL::chooserPalette(calendar_->palette()));
    box->addWidget(calendar_);
    box->addLayout(HIS_LOCAL::buttonRow(this, QStringLiteral("dateChooser"),
                                        [this] { leave(QVariant(calendar_->selectedDate())); }));
    panelLayout()->addLayout(box);
    // The calendar emits activated on a double click or on Enter over a date, which answers at
    // once without the OK button.
    connect(calendar_, &QCalendarWidget::activated, this, [this](QDate date) { leave(QVariant(date)); });
}

PlatformTimeChooser::PlatformTimeChooser(QWidget* parent, QTime initial) : ModalSurface(parent) {
    setObjectName(QStringLiteral("platformTimeChooser"));
    auto* box = new QVBoxLayout;
    box->setContentsMargins(16, 16, 16, 12);
    // Seconds are dropped from the start value, so 14:35:50 opens as 14:35:00, matching the two
    // fields on show.
    edit_ = new QTimeEdit(QTime(initial.hour(), initial.minute()), panel());
    edit_->setObjectName(QStringLiteral("timeChooserEdit"));
    edit_->setDisplayFormat(QStringLiteral("HH:mm"));
    edit_->setFont(theme::fontFor(theme::current(), theme::current().headlineLarge));
    edit_->setPalette(HIS_LOCAL::chooserPalette(edit_->palette()));
    // The filter lets this surface see key presses before the editor does; without it eventFilter
    // would not get them.
    edit_->installEventFilter(this);
    box->addWidget(edit_);
    box->addLayout(HIS_LOCAL::buttonRow(this, QStringLiteral("timeChooser"), [this] { leave(QVariant(edit_->time())); }));
    panelLayout()->addLayout(box);
    edit_->setFocus(Qt::OtherFocusReason);
}

// Makes Return and the keypad's Enter act like OK while the editor has the focus. Other events go
// on to the base class, which may have filtering of its own.
bool PlatformTimeChooser::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Text still being typed is turned into the value first, because time() gives only
            // what the editor has already accepted.
            edit_->interpretText();
            leave(QVariant(edit_->time()));
            return true;
        }
    }
    return ModalSurface::eventFilter(watched, event);
}

QCoro::Task<std::optional<QDate>> chooseDate(QWidget* parent, QDate first, QDate last, QDate initial) {
    const auto answer = co_await showModal(new PlatformDateChooser(parent, first, last, initial));
    // An empty answer means the user left without choosing; a value that does not convert to a
    // valid date is treated the same way, so callers have one case to handle.
    if (!answer || !answer->toDate().isValid()) co_return std::nullopt;
    co_return answer->toDate();
}

QCoro::Task<std::optional<QTime>> chooseTime(QWidget* parent, QTime initial) {
    const auto answer = co_await showModal(new PlatformTimeChooser(parent, initial));
    if (!answer || !answer->toTime().isValid()) co_return std::nullopt;
    const QTime time = answer->toTime();
    // Rebuilding from hour and minute holds the promise of zero seconds here too, whatever the
    // editor's value carried.
    co_return QTime(time.hour(), time.minute());
}

PickedFile pickedFileAt(const QString& path) {
    const QFileInfo info(path);
    // A relative path is made absolute against the current directory. Size 0 can mean a missing
    // file or an empty one, and the values are a snapshot that does not follow later changes on
    // disk.
    return PickedFile{info.absoluteFilePath(), info.fileName(), info.exists() ? info.size() : 0};
}

namespace file_picker_detail {
// Resumes with the dialog's chosen paths once it finishes; with none when it finished otherwise or
// was destroyed first (its window went away).
class DialogAwaiter {
public:
    explicit DialogAwaiter(QFileDialog* dialog) : dialog_(dialog) {}
    // With no dialog, or one already destroyed, there is no signal left to wait for, so the
    // coroutine goes straight on with no paths.
    bool await_ready() const noexcept { return !dialog_; }
    void await_suspend(std::coroutine_handle<> waiting) {
        QFileDialog* dialog = dialog_;
        // Both signals below share this one handle. A dialog that deletes itself on close emits
        // finished and later destroyed, and resuming a coroutine twice is undefined behaviour, so
        // whichever comes first takes the handle and leaves it empty for the other.
        auto once = std::make_shared<std::coroutine_handle<>>(waiting);
        QObject::connect(dialog, &QDialog::finished, dialog, [this, once, dialog](int result) {
            // The paths are copied while the dialog still exists; a rejected dialog leaves the
            // list empty.
            if (result == QDialog::Accepted) paths_ = dialog->selectedFiles();
            // Resuming through a zero timer lets the dialog finish emitting its signal before the
            // coroutine's next code runs.
            if (auto h = std::exchange(*once, {})) QTimer::singleShot(0, [h] { h.resume(); });
        });
        QObject::connect(dialog, &QObject::destroyed, [once] {
            // Acts only if finished has not taken the handle, so the waiting coroutine gets an
            // empty list instead of hanging forever.
            if (auto h = std::exchange(*once, {})) h.resume();
        });
    }
    QStringList await_resume() { return std::move(paths_); }

private:
    QPointer<QFileDialog> dialog_;
    QStringList paths_;
};
} // namespace file_picker_detail

QCoro::Task<FilePick> DialogFilePicker::pickFiles(QWidget* parent, bool allowMultiple) {
    auto* dialog = new QFileDialog(parent ? parent->window() : nullptr);
    dialog->setObjectName(QStringLiteral("platformFileDialog"));
    // The dialog frees itself after closing, so the pointer must not be used after the co_await
    // below; only the returned paths may be.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(allowMultiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog->setWindowModality(Qt::WindowModal);
    // open() returns at once. The awaiter connects its handlers before control gets back to the
    // event loop, so a quick answer cannot be missed.
    dialog->open();
    const QStringList paths = co_await file_picker_detail::DialogAwaiter(dialog);
    FilePick pick;
    for (const QString& path : paths) pick.files.append(pickedFileAt(path));
    co_return pick;
}

QCoro::Task<std::optional<QString>> DialogFilePicker::pickSavePath(QWidget* parent, QString suggestedName) {
    auto* dialog = new QFileDialog(parent ? parent->window() : nullptr);
    dialog->setObjectName(QStringLiteral("platformSaveDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // AnyFile accepts a name that does not exist yet, which a save needs.
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->selectFile(suggestedName);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
    const QStringList paths = co_await file_picker_detail::DialogAwaiter(dialog);
    if (paths.isEmpty()) co_return std::nullopt;
    co_return paths.front();
}

namespace {
namespace HIS_LOCAL {
// Returns the slot by reference so that the getter and the setter work on the same pointer. It is
// created empty on the first call.
std::unique_ptr<FilePicker>& pickerSlot() {
    static std::unique_ptr<FilePicker> picker;
    return picker;
}
} // namespace HIS_LOCAL
} // namespace

FilePicker& filePicker() {
    auto& slot = HIS_LOCAL::pickerSlot();
    // Also covers a slot set back to null: the next call creates a fresh file dialog picker.
    if (!slot) slot = std::make_unique<DialogFilePicker>();
    return *slot;
}

// The former picker is destroyed here, so a reference obtained earlier from filePicker() must not
// be kept across this call.
void setFilePicker(std::unique_ptr<FilePicker> picker) { HIS_LOCAL::pickerSlot() = std::move(picker); }

PlatformPrinterChooser::PlatformPrinterChooser(QWidget* parent, const QStringList& printerNames)
    : ModalSurface(parent) {
    setObjectName(QStringLiteral("platformPrinterChooser"));
    auto* box = new QVBoxLayout;
    box->setContentsMargins(16, 16, 16, 12);
    auto* title = new QLabel(translate("Select_printer"), panel());
    title->setObjectName(QStringLiteral("printerChooserTitle"));
    title->setFont(theme::fontFor(theme::current(), theme::current().titleMedium));
    box->addWidget(title);
    list_ = new QListWidget(panel());
    list_->setObjectName(QStringLiteral("printerChooserList"));
    list_->setMinimumSize(320, 200);
    list_->setPalette(HIS_LOCAL::chooserPalette(list_->palette()));
    list_->addItems(printerNames);
    // The first printer is preselected, so OK has something to answer without a click.
    if (!printerNames.isEmpty()) list_->setCurrentRow(0);
    box->addWidget(list_);
    if (printerNames.isEmpty()) {
        auto* none = new QLabel(translate("No_printer_found"), panel());
        none->setObjectName(QStringLiteral("printerChooserEmpty"));
        box->addWidget(none);
    }
    const auto chosen = [this] {
        // With an empty list there is no current item, so OK does nothing and the panel stays
        // open; Cancel still leaves.
        if (const QListWidgetItem* item = list_->currentItem()) leave(QVariant(item->text()));
    };
    box->addLayout(HIS_LOCAL::buttonRow(this, QStringLiteral("printerChooser"), chosen));
    panelLayout()->addLayout(box);
    connect(list_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) { leave(QVariant(item->text())); });
}

QCoro::Task<std::optional<QString>> DialogPrinterChooser::choosePrinter(QWidget* parent) {
    print::PrintBackend* backend = print::printBackend();
    // Without a print backend the list is empty, and the chooser opens with its "No_printer_found"
    // line rather than failing.
    const QStringList names = backend ? backend->printers() : QStringList();
    const auto answer = co_await showModal(new PlatformPrinterChooser(parent, names));
    if (!answer || answer->toString().isEmpty()) co_return std::nullopt;
    co_return answer->toString();
}

namespace {
namespace HIS_LOCAL {
std::unique_ptr<PrinterChooser>& printerSlot() {
    static std::unique_ptr<PrinterChooser> chooser;
    return chooser;
}
} // namespace HIS_LOCAL
} // namespace

PrinterChooser& printerChooser() {
    auto& slot = HIS_LOCAL::printerSlot();
    // Works like the file picker's slot: filled when first asked for, and again after a null was
    // installed.
    if (!slot) slot = std::make_unique<DialogPrinterChooser>();
    return *slot;
}

void setPrinterChooser(std::unique_ptr<PrinterChooser> chooser) { HIS_LOCAL::printerSlot() = std::move(chooser); }

} // namespace his

#include "moc_platform_choosers.cpp"
