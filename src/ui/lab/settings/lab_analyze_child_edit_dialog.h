#pragma once

// The parameters of an analysis (the analyses whose parent it is), edited as rows while "Edit"
// is on and saved in one bulk request, or taken from a spreadsheet. Outside editing a saved
// parameter's row opens its own detail dialog.

#include <functional>
#include <map>
#include <string>

#include <QCoroTask>
#include <QWidget>

class QAbstractButton;

#include "ui/lab/settings/lab_row_editor_view.h"

namespace his {

class AppAutoCompleteAsync;
class AppDropdown;
class AppFormField;

// One parameter: number, names, reference type and text (shown only for "TEXT"), codes and unit.
class LabAnalyzeInputParams : public QWidget {
    Q_OBJECT
public:
    using OnChange = std::function<void(const std::string& key, const QString& text)>;
    LabAnalyzeInputParams(const Json& values, bool showLabels, bool enabled, OnChange onChange, QWidget* parent = nullptr);

    AppFormField* textField(const std::string& key) const;
    AppDropdown* referenceType() const { return referenceType_; }
    AppAutoCompleteAsync* unit() const { return unit_; }

private:
    AppFormField* addText(const std::string& key, const QString& label, const Json& values, bool enabled);
    void showReferenceText(const QString& type);

    std::map<std::string, AppFormField*> texts_;
    AppDropdown* referenceType_;
    AppAutoCompleteAsync* unit_;
    OnChange onChange_;
};

class LabAnalyzeChildEditDialog : public LabRowEditorView {
    Q_OBJECT
public:
    explicit LabAnalyzeChildEditDialog(std::string analyzeId, QWidget* parent = nullptr);
    LabAnalyzeInputParams* input(int position) const;
    // The trailing button of a row: delete while editing, else the detail of its parameter.
    QAbstractButton* rowButton(int position) const;

protected:
    QWidget* buildRow(const LabEditorRow& row, int position, QWidget* parent) override;

private:
    QCoro::Task<void> openDetail(std::string key);
};

} // namespace his
