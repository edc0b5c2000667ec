#pragma once

// The openEHR query builder: a template chosen by name, its data fields offered as chips to
// tick, and the stored compositions of that template across all patients as a table of the
// ticked values, the start time and the patient, one page of the answer at a time.

#include <string>
#include <vector>

#include <QAbstractButton>
#include <QCoroTask>

#include "core/base/value_label_items.h"
#include "core/emr/open_ehr_query_builder_provider.h"
#include "ui/common/divav_eduv_alert_dialog.h"

class QLabel;

namespace his {

class AppAutoCompleteAsync;
class AppOutlinedButton;
class AppSolidButton;
class AppTable;
class DialogRegistry;
class FlowLayout;

// One tickable field: its name in a small frame, filled while ticked.
class AqlFieldChip : public QAbstractButton {
    Q_OBJECT
public:
    AqlFieldChip(const QString& text, std::string aqlPath, QWidget* parent = nullptr);
    const std::string& aqlPath() const { return aqlPath_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string aqlPath_;
};

class OpenEhrQueryBuilderDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    static constexpr double kWidthShare = 0.9;
    static constexpr int kChipsMostHeight = 200;
    static constexpr int kChipGap = 8;

    // `templateSearch`: the suggestions of the template field.
    OpenEhrQueryBuilderDialog(QWidget* parent, AutocompleteSearch templateSearch);
    OpenEhrQueryBuilderProvider& holder() { return holder_; }
    AppAutoCompleteAsync* templateField() const { return templateField_; }
    std::vector<AqlFieldChip*> chips() const;
    QLabel* columnsCaption() const { return columnsCaption_; }
    AppSolidButton* applyButton() const { return apply_; }
    AppOutlinedButton* cancelButton() const { return cancel_; }
    AppTable* table() const { return table_; }
    QWidget* tableBox() const { return tableBox_; }

    // Opens the dialog over the parent (a press beside it closes it).
    static QCoro::Task<void> open(QWidget* parent);

protected:
    void hostResized(const QSize& size) override;

private:
    void buildBody(AutocompleteSearch templateSearch);
    void render();
    void renderChips();
    void buildTable();

    OpenEhrQueryBuilderProvider holder_;
    AppAutoCompleteAsync* templateField_ = nullptr;
    QLabel* columnsCaption_ = nullptr;
    QWidget* chipsBox_ = nullptr;
    FlowLayout* chipsLayout_ = nullptr;
    QWidget* tableBox_ = nullptr;
    AppTable* table_ = nullptr;
    AppOutlinedButton* cancel_ = nullptr;
    AppSolidButton* apply_ = nullptr;
    std::vector<std::string> chipPaths_;  // the paths the chips were built for
    int builtTableKey_ = -1;
};

// Registers the dialog under its name.
void registerOpenEhrQueryBuilderDialog(DialogRegistry& dialogs);

} // namespace his
