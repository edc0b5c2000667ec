#pragma once

// The record's order table: the card "Orders" with its action row over two columns of sections
// ("Medication" on the left, the others on the right). Each section is a fold panel with its
// count or busy mark and its rows; a raised refresh key builds its section anew, which loads
// again while the section's model (and so its fold) stays. Rows open the record behind them;
// laboratory and radiology rows can be selected and deleted together.

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <QCoroTask>
#include <QFrame>
#include <QPointer>
#include <QWidget>

#include "core/base/json.h"
#include "core/lookup/emr_table_sections.h"
#include "ui/emr/wrapping_row.h"

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace his {

class AppCard;
class AppIconButton;
class AppTextButton;
class ContextScopeBase;
class CustomExpansionPanel;
class DialogRegistry;
class DivavEduvAlertDialog;
class RebuildHost;

// The rows of a section, one under the other with a divider between them; a row's children
// follow it as a numbered nested list. The list never scrolls by itself.
class LoopRow : public QWidget {
    Q_OBJECT
public:
    using OnRow = std::function<void(const EmrTableModelRowLocal&)>;
    struct Options {
        bool nested = false;
        OnRow onTap;  // a tap on a row outside its select icon
        bool selectable = false;
        OnRow onSelect;  // a tap on a row's select icon
        std::set<std::string> selected;
    };
    LoopRow(std::vector<EmrTableModelRowLocal> rows, Options options, QWidget* parent = nullptr);

private:
    QWidget* rowWidget(const EmrTableModelRowLocal& row, int position);

    std::vector<EmrTableModelRowLocal> rows_;
    Options options_;
};

// Until the nursing area registers its care-plan dialog: a stand-in that names the dialog and its
// arguments and answers nothing. A name already registered is left.
void registerOrderTableDialogStandIns(DialogRegistry& dialogs);

// The link "Create_orders": a 90 % dialog around the service cart; a save closes it and calls
// onCreated once, the close icon calls nothing.
class EmrTableCreateManyOrder : public QWidget {
    Q_OBJECT
public:
    EmrTableCreateManyOrder(std::string visitId, std::string patientId, std::optional<std::string> specialityId,
                            std::function<void()> onCreated, QWidget* parent = nullptr);
    QCoro::Task<void> createOrderDialog();
    // The open dialog (nullptr when none is open).
    DivavEduvAlertDialog* dialog() const { return dialog_; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::string visitId_;
    std::string patientId_;
    std::optional<std::string> specialityId_;
    std::function<void()> onCreated_;
    QPointer<DivavEduvAlertDialog> dialog_;
};

// One section's frame: a fold panel whose header holds the title, the count or busy mark,
// "Print" (Medication), "Cancel" and "Confirm (n)" while selecting, and the fold glyph.
class EmrTableSectionView : public QFrame {
    Q_OBJECT
public:
    struct Options {
        bool readOnly = false;
        std::function<void(const std::vector<Prescription>&)> onPrint;
    };
    // Loads after its first frame when the section has a source.
    EmrTableSectionView(EmrTableSectionState& section, Options options, QWidget* parent = nullptr);
    EmrTableSectionState* section() const { return section_; }
    QWidget* loadingMark() const { return loading_; }
    QLabel* count() const { return count_; }
    CustomExpansionPanel* panel() const { return panel_; }
    // The current row list: the row widgets are its direct children (each row's children under it).
    QWidget* rowsBox() const { return rows_; }
    EmrTableSelection& selection() const { return *selection_; }
    bool isMedication() const;
    bool isSelectable() const;
    // Opens the record behind the row in its dialog; nothing for a row no record matches.
    QCoro::Task<void> openRow(EmrTableModelRowLocal row);
    QCoro::Task<void> deleteMany();
    void deleteCancel();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void render();

    QPointer<EmrTableSectionState> section_;
    Options options_;
    EmrTableSelection* selection_ = nullptr;
    CustomExpansionPanel* panel_ = nullptr;
    QLabel* count_ = nullptr;
    QWidget* loading_ = nullptr;
    AppTextButton* cancel_ = nullptr;
    AppTextButton* confirm_ = nullptr;
    AppIconButton* fold_ = nullptr;
    QWidget* body_ = nullptr;
    QVBoxLayout* bodyLayout_ = nullptr;
    QWidget* rows_ = nullptr;
};

class EmrTable : public QWidget {
    Q_OBJECT
public:
    // Placed under the record screen's order-table context.
    explicit EmrTable(QWidget* parent);

    EmrTableState* state() const { return state_; }
    AppCard* card() const { return card_; }
    QWidget* actionRow() const { return actions_; }
    std::vector<EmrTableSectionView*> sectionViews() const;
    EmrTableSectionView* sectionView(std::string_view title) const;
    // Builds the section anew (after an order was made or deleted).
    void reload(std::string_view title);
    // The prescription document of the list, printed.
    QCoro::Task<void> printPrescriptions(std::vector<Prescription> prescriptions);

private:
    void build();
    void buildActions();
    void follow();
    OrderTableContext context() const;

    QPointer<ContextScopeBase> scope_;
    EmrTableState* state_ = nullptr;
    AppCard* card_ = nullptr;
    WrappingRow* actions_ = nullptr;
    QHBoxLayout* layout_ = nullptr;
    std::map<std::string, RebuildHost*, std::less<>> hosts_;
    bool readOnly_ = false;
    std::optional<std::string> episodeId_;
};

} // namespace his
