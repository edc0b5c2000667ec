#pragma once

// The result confirmation screen ("/lab/confirmation"): the toolbar card (period, the matrix
// search, the two type choices, the matrix's two counters and the matrix switch), the pager of
// the visit list, then either one tile per visit of the page (a tap opens the visit's
// confirmation dialog) or the patient × analysis matrix. The screen owns its holder.

#include <string>
#include <vector>

#include <QCoroTask>
#include <QWidget>

#include "core/lab/laboratory_confirmation_provider.h"

class QLabel;
class QLineEdit;
class QStackedWidget;
class QVBoxLayout;

namespace his {

class AppSimpleCalendar;
class AppSwitch;
class LabConfirmMatrixScreen;
class LabVisitPatientListTile;
class MultiChooseAsyncField;
class Pagination;

// An outlined counter with its number in a badge; it does nothing when pressed.
class LabMarkCounter : public QWidget {
    Q_OBJECT
public:
    LabMarkCounter(QString text, QWidget* parent = nullptr);
    void setCount(int count);
    int count() const { return count_; }
    const QString& text() const { return text_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString text_;
    int count_ = 0;
};

class LabConfirmation : public QWidget {
    Q_OBJECT
public:
    explicit LabConfirmation(QWidget* parent = nullptr);
    ~LabConfirmation() override;

    LaboratoryConfirmationProvider& provider() { return *provider_; }
    QLineEdit* searchField() const { return search_; }
    MultiChooseAsyncField* typeField() const { return types_; }
    MultiChooseAsyncField* parameterField() const { return parameters_; }
    AppSwitch* matrixSwitch() const { return switch_; }
    LabMarkCounter* confirmedCounter() const { return confirmed_; }
    LabMarkCounter* retestCounter() const { return retest_; }
    Pagination* pagination() const { return pager_; }
    QStackedWidget* body() const { return body_; }
    LabConfirmMatrixScreen* matrix() const { return matrix_; }
    const std::vector<LabVisitPatientListTile*>& tiles() const { return tiles_; }

    // Opens the visit's confirmation dialog; nothing is reloaded when it closes.
    QCoro::Task<void> showDetailsDialog(LabVisit visit);

private:
    QWidget* buildToolbar(QWidget* parent);
    void render();
    void renderTiles();

    LaboratoryConfirmationProvider* provider_;
    AppSimpleCalendar* calendar_ = nullptr;
    QLineEdit* search_ = nullptr;
    MultiChooseAsyncField* types_ = nullptr;
    MultiChooseAsyncField* parameters_ = nullptr;
    LabMarkCounter* confirmed_ = nullptr;
    LabMarkCounter* retest_ = nullptr;
    AppSwitch* switch_ = nullptr;
    Pagination* pager_ = nullptr;
    QStackedWidget* body_ = nullptr;
    QVBoxLayout* list_ = nullptr;
    LabConfirmMatrixScreen* matrix_ = nullptr;
    std::vector<LabVisitPatientListTile*> tiles_;
    // The visit ids the tiles show, in order: the tiles are made again only when they change.
    std::vector<std::string> tileIds_;
    const void* tileList_ = nullptr;
    bool tilesBuilt_ = false;
};

} // namespace his
