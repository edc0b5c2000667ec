#pragma once

// The record's order table: its sections in two columns ("Medication" on the left, the others
// on the right), each a title, a busy mark while it loads, and its rows with the rows under
// them. It reads the table's context from the record screen and follows its changes.

#include <string_view>
#include <vector>

#include <QFrame>
#include <QPointer>
#include <QWidget>

#include "core/lookup/emr_table_sections.h"

class QHBoxLayout;
class QToolButton;
class QVBoxLayout;

namespace his {

class ContextScopeBase;

class EmrTableSectionView : public QFrame {
    Q_OBJECT
public:
    // Searches after its first frame when the section has a source.
    EmrTableSectionView(EmrTableSectionState& section, QWidget* parent = nullptr);
    EmrTableSectionState* section() const { return section_; }
    QWidget* loadingMark() const { return loading_; }
    // The section's row widgets, top to bottom (children under their row's widget).
    QWidget* rowsBox() const { return rows_; }

private:
    void render();

    QPointer<EmrTableSectionState> section_;
    QToolButton* title_ = nullptr;
    QWidget* loading_ = nullptr;
    QWidget* rows_ = nullptr;
    QVBoxLayout* rowsLayout_ = nullptr;
};

class EmrTable : public QWidget {
    Q_OBJECT
public:
    // Placed under the record screen's order-table context.
    explicit EmrTable(QWidget* parent);

    EmrTableState* state() const { return state_; }
    std::vector<EmrTableSectionView*> sectionViews() const;
    EmrTableSectionView* sectionView(std::string_view title) const;
    // Runs the section's search again (after an order was made or deleted).
    void reload(std::string_view title);

private:
    void build();
    void follow();

    QPointer<ContextScopeBase> scope_;
    EmrTableState* state_ = nullptr;
    QWidget* columns_ = nullptr;
    QHBoxLayout* layout_ = nullptr;
};

} // namespace his
