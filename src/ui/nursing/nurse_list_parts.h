#pragma once

// The frame the nurse station's list screens share: a column with a toolbar card on top and the
// titled table in a card under it, taking the rest of the height.

#include <memory>
#include <string>

#include <QCoroTask>
#include <QPointer>

#include "ui/common/modal_surface.h"

class QHBoxLayout;
class QVBoxLayout;
class QWidget;

namespace his {

class AppTable;
struct AppTableMeta;

// The screen's column, in the screen's margins and spacing.
QVBoxLayout* nurseListColumn(QWidget* screen);
// A toolbar card named `name` added to the column; the layout of its one row, to fill.
QHBoxLayout* nurseListToolbar(QVBoxLayout* column, QWidget* screen, const char* name);
// The table titled by the key, in its card, added to the column under what is there.
AppTable* nurseListTable(QVBoxLayout* column, QWidget* screen, std::shared_ptr<AppTableMeta> meta, const char* titleKey,
                         const char* cardName, const char* tableName);

// How a nursing form's Save ends once its request has answered: on success its dialog closes with
// true and "Success" shows over what the dialog covered; otherwise `failure` (the server's message,
// else a fallback) shows over the form, which stays open. Nothing shows when the dialog or the form is gone.
QCoro::Task<void> finishNursingFormSave(QPointer<ModalSurface> shown, QPointer<QWidget> form, bool success,
                                        QString failure);

} // namespace his
