#pragma once

// The reference ranges of an analysis: one numbered row per sex and age band with its bounds,
// edited while "Edit" is on and saved in one bulk request, or taken from a spreadsheet.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <QWidget>

#include "core/lab/lab_records.h"
#include "ui/lab/settings/lab_row_editor_view.h"

namespace his {

class AppDropdown;
class AppFormField;

// One range: age from and to, gender, age type, low and high. Enter in a field or a choice moves
// the focus to the next field; from the last it leaves the row.
class LabAnalyzeInputReference : public QWidget {
    Q_OBJECT
public:
    using OnChange = std::function<void(const std::string& key, const QString& text)>;
    LabAnalyzeInputReference(const Json& values, bool showLabels, bool enabled, OnChange onChange,
                             QWidget* parent = nullptr);

    AppFormField* textField(const std::string& key) const;
    AppDropdown* dropdown(const std::string& key) const;
    // The widget that takes the focus for a key.
    QWidget* focusTarget(const std::string& key) const;

private:
    AppFormField* addText(const std::string& key, const QString& label, const Json& values, bool enabled,
                          std::function<void()> next);
    std::map<std::string, AppFormField*> texts_;
    std::map<std::string, AppDropdown*> dropdowns_;
    OnChange onChange_;
};

class LabAnalyzeReferenceEditDialog : public LabRowEditorView {
    Q_OBJECT
public:
    LabAnalyzeReferenceEditDialog(std::string analyzeId, std::vector<LabAnalyzeReference> references,
                                  LabRowEditorState::OnSaved onSaved, QWidget* parent = nullptr);
    LabAnalyzeInputReference* input(int position) const;

protected:
    QWidget* buildRow(const LabEditorRow& row, int position, QWidget* parent) override;
};

} // namespace his
