#pragma once

// The plain modal choosers the date-time and time fields ask: a month calendar between a first
// and a last date (weeks from Monday) and a 24-hour time input. Each answers its choice, or
// nothing after Cancel, Escape or a press outside. And the file picker of the workstation's disk
// and the printer chooser of its printers.

#include <memory>
#include <optional>

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>

#include <QCoroTask>

#include "core/net/request_helper.h"
#include "ui/common/modal_surface.h"

class QCalendarWidget;
class QListWidget;
class QTimeEdit;

namespace his {

class PlatformDateChooser : public ModalSurface {
    Q_OBJECT
public:
    PlatformDateChooser(QWidget* parent, QDate first, QDate last, QDate initial);
    QCalendarWidget* calendar() const { return calendar_; }

private:
    QCalendarWidget* calendar_;
};

class PlatformTimeChooser : public ModalSurface {
    Q_OBJECT
public:
    PlatformTimeChooser(QWidget* parent, QTime initial);
    QTimeEdit* timeEdit() const { return edit_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTimeEdit* edit_;
};

QCoro::Task<std::optional<QDate>> chooseDate(QWidget* parent, QDate first, QDate last, QDate initial);
// The answer has seconds 0.
QCoro::Task<std::optional<QTime>> chooseTime(QWidget* parent, QTime initial);

// The file at `path` as it is on disk now (size 0 when it is not there).
PickedFile pickedFileAt(const QString& path);

// What a pick gave: the files (none after Cancel), or the picker's error.
struct FilePick {
    QList<PickedFile> files;
    QString error;
};

// Picks files of any type from the disk; several at once when `allowMultiple`.
class FilePicker {
public:
    virtual ~FilePicker() = default;
    virtual QCoro::Task<FilePick> pickFiles(QWidget* parent, bool allowMultiple) = 0;
    // A path to write a new file to, starting at `suggestedName`; none after Cancel.
    virtual QCoro::Task<std::optional<QString>> pickSavePath(QWidget* parent, QString suggestedName) = 0;
};

// The toolkit's file dialog, opened window-modal and awaited.
class DialogFilePicker : public FilePicker {
public:
    QCoro::Task<FilePick> pickFiles(QWidget* parent, bool allowMultiple) override;
    QCoro::Task<std::optional<QString>> pickSavePath(QWidget* parent, QString suggestedName) override;
};

// The process-wide picker: the file dialog until another one is installed.
FilePicker& filePicker();
// Replaces the picker; null restores the file dialog.
void setFilePicker(std::unique_ptr<FilePicker> picker);

// The system's printers by name, titled "Select_printer"; OK or a double click answers the
// chosen printer's system name.
class PlatformPrinterChooser : public ModalSurface {
    Q_OBJECT
public:
    PlatformPrinterChooser(QWidget* parent, const QStringList& printerNames);
    QListWidget* list() const { return list_; }

private:
    QListWidget* list_;
};

// Chooses one of the workstation's printers; its system name (by which documents are sent to
// it directly), or none after Cancel.
class PrinterChooser {
public:
    virtual ~PrinterChooser() = default;
    virtual QCoro::Task<std::optional<QString>> choosePrinter(QWidget* parent) = 0;
};

// The printers the system lists (through the print plugin) in the chooser above.
class DialogPrinterChooser : public PrinterChooser {
public:
    QCoro::Task<std::optional<QString>> choosePrinter(QWidget* parent) override;
};

// The process-wide printer chooser: the system's until another one is installed.
PrinterChooser& printerChooser();
// Replaces the chooser; null restores the system's.
void setPrinterChooser(std::unique_ptr<PrinterChooser> chooser);

} // namespace his
