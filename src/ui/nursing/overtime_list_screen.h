#pragma once

// The overtime list: "today", the day stepper and "Add_overtime" over the paged grid of the day's
// overtime entries; and the add-overtime form, whose employee field waits for a department.

#include <map>
#include <memory>

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include "core/app/table/table_meta.h"
#include "core/nursing/overtime_list_provider.h"
#include "ui/common/json_form/form_description.h"
#include "ui/common/pop_ups.h"

class QHBoxLayout;

namespace his {

class AppFormGenerator;
class AppTable;
class DateChange;
class ModalSurface;

class AddOverTimeForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 500;
    explicit AddOverTimeForm(QWidget* parent = nullptr);

    const AddOverTimeState& state() const { return state_; }
    AppFormGenerator* form() const { return form_; }
    const FormDescriptions& fields() const { return fields_; }

    // Refuses missing fields and an end before the start in the error popup; otherwise sends the
    // entry, and on success closes the dialog with true and shows "Success". A failure shows the
    // server's message and keeps the values.
    QCoro::Task<void> save(ModalSurface& dialog);

private:
    void changed(const std::map<int, QString>& values);

    AddOverTimeState state_;
    FormDescriptions fields_;
    AppFormGenerator* form_ = nullptr;
};

class AddOverTime : public CustomPopUp {
    Q_OBJECT
public:
    explicit AddOverTime(QWidget* parent);
    AddOverTimeForm* form() const { return form_; }

private:
    AddOverTimeForm* form_ = nullptr;
};

class OvertimeListScreen : public QWidget {
    Q_OBJECT
public:
    explicit OvertimeListScreen(QWidget* parent = nullptr);

    NurseOvertimeListProvider& provider() { return provider_; }
    AppTable* table() const { return table_; }
    DateChange* dayStepper() const { return day_; }

    // The add-overtime dialog; a save searches the list again.
    QCoro::Task<void> addOverTime();

private:
    void buildToolbar(QHBoxLayout* line);
    std::shared_ptr<AppTableMeta> tableMeta();
    void render();

    NurseOvertimeListProvider provider_;
    std::shared_ptr<AppTableMeta> meta_;
    AppTable* table_ = nullptr;
    DateChange* day_ = nullptr;
};

} // namespace his
