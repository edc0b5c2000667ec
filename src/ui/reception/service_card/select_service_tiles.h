#pragma once

// The tiles of the service card: one per chosen service, picked by its kind, each reading and
// changing the cart; the insurance split line of the laboratory and radiology tiles; and the tile
// of one service package of the "My_packages" tab.

#include <functional>
#include <optional>
#include <string>

#include <QCoroTask>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QWidget>

#include "core/directory/service.h"
#include "core/reception/lc_added_service.h"
#include "core/reception/select_service_provider.h"

class QScrollArea;
class QVBoxLayout;

namespace his {

class AppCheckbox;
class AppDropdown;
class AppFormField;
class AppIconButton;
class AppOutlinedButton;
class TextController;

// A line that runs an action when tapped.
class ServiceTileLine : public QLabel {
public:
    explicit ServiceTileLine(QWidget* parent = nullptr);
    void setOnTap(std::function<void()> onTap) { onTap_ = std::move(onTap); }
    // "Label: <b>value</b>".
    void setLine(const QString& label, const QString& value);
    const QString& value() const { return value_; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> onTap_;
    QString value_;
};

// What every entry tile shows: the entry at `index` of its group.
class ServiceEntryTile : public QWidget {
    Q_OBJECT
public:
    using Action = std::function<void()>;
    ServiceEntryTile(SelectServiceProvider& cart, int index, Action onChoosePerformer, QWidget* parent);
    int index() const { return index_; }
    // Shows the entry afresh (a redraw after the cart changed).
    virtual void render(const LcAddedService& entry) = 0;

    // "performerName (MM/dd HH:mm)" of the chosen slot, "" inside the brackets without one.
    static QString performerText(const LcAddedService& entry);
    // The price × quantity as a decimal with "₮" ("36000.0₮"); a missing price counts as 0.
    static QString linePrice(const LcAddedService& entry);
    // The entry's "scheduledDate" (a date-time, or ISO text read as one).
    static std::optional<DateTime> scheduledDate(const LcAddedService& entry);

protected:
    QPointer<SelectServiceProvider> cart_;
    int index_;
    Action onChoosePerformer_;
};

// Name, price and performer fields with the remove button; numbered unless told otherwise.
class SelectServiceListTile : public ServiceEntryTile {
    Q_OBJECT
public:
    SelectServiceListTile(SelectServiceProvider& cart, int index, const LcAddedService& entry, Action onChoosePerformer,
                          QWidget* parent = nullptr, bool numbered = true);
    void render(const LcAddedService& entry) override;
    AppFormField* nameField() const { return name_; }
    AppFormField* priceField() const { return price_; }
    AppFormField* performerField() const { return performer_; }
    AppIconButton* removeButton() const { return remove_; }

private:
    TextController* nameText_;
    TextController* priceText_;
    TextController* performerText_;
    AppFormField* name_;
    AppFormField* price_;
    AppFormField* performer_;
    AppIconButton* remove_;
};

// The same without the leading number (outpatient and day-care services).
class SelectServiceOutPatientListTile : public SelectServiceListTile {
    Q_OBJECT
public:
    SelectServiceOutPatientListTile(SelectServiceProvider& cart, int index, const LcAddedService& entry,
                                    Action onChoosePerformer, QWidget* parent = nullptr);
};

// A product: its name, an editable quantity, the price and the remove button.
class SelectServiceProductListTile : public ServiceEntryTile {
    Q_OBJECT
public:
    SelectServiceProductListTile(SelectServiceProvider& cart, int index, const LcAddedService& entry,
                                 QWidget* parent = nullptr);
    void render(const LcAddedService& entry) override;
    AppFormField* nameField() const { return name_; }
    AppFormField* quantityField() const { return quantity_; }
    AppFormField* priceField() const { return price_; }
    AppIconButton* removeButton() const { return remove_; }
    // The typed quantity: an integer of at least 1, else none.
    static std::optional<int> readQuantity(const QString& text);

private:
    TextController* nameText_;
    TextController* quantityText_;
    TextController* priceText_;
    AppFormField* name_;
    AppFormField* quantity_;
    AppFormField* price_;
    AppIconButton* remove_;
};

// The insurance split of an exam code: what the citizen pays and what the insurance pays; nothing
// when the cart holds no exam for the code.
class ExamPaymentInfoWidget : public QWidget {
    Q_OBJECT
public:
    ExamPaymentInfoWidget(const SelectServiceProvider& cart, std::string examCode, QWidget* parent = nullptr);
    bool showsExam() const { return citizen_ != nullptr; }
    QString citizenText() const;
    QString insuranceText() const;

private:
    QLabel* citizen_ = nullptr;
    QLabel* insurance_ = nullptr;
};

// The labelled lines of a laboratory or radiology entry.
class ServiceLinesTile : public ServiceEntryTile {
    Q_OBJECT
public:
    ServiceTileLine* nameLine() const { return name_; }
    ServiceTileLine* priceLine() const { return price_; }
    ServiceTileLine* performerLine() const { return performer_; }
    ServiceTileLine* dateLine() const { return date_; }
    ExamPaymentInfoWidget* examInfo() const { return exam_; }
    AppIconButton* removeButton() const { return remove_; }
    // Opens the date chooser on the entry's date; a chosen date goes to the cart.
    QCoro::Task<void> chooseDate();

protected:
    ServiceLinesTile(SelectServiceProvider& cart, int index, const LcAddedService& entry, Action onChoosePerformer,
                     const char* group, QWidget* parent);
    void renderLines(const LcAddedService& entry, const QString& price);
    virtual void dateChosen(const DateTime& date) = 0;
    QVBoxLayout* lines_;
    QVBoxLayout* side_;

private:
    std::optional<DateTime> shownDate_;
    ServiceTileLine* name_;
    ServiceTileLine* price_;
    ExamPaymentInfoWidget* exam_;
    ServiceTileLine* performer_;
    ServiceTileLine* date_;
    AppIconButton* remove_;
};

class SelectServiceLaboratoryPatientListTile : public ServiceLinesTile {
    Q_OBJECT
public:
    SelectServiceLaboratoryPatientListTile(SelectServiceProvider& cart, int index, const LcAddedService& entry,
                                           Action onChoosePerformer, QWidget* parent = nullptr);
    void render(const LcAddedService& entry) override;
    // Null unless the service is a pathology test.
    AppOutlinedButton* seeButton() const { return see_; }
    AppCheckbox* urgentBox() const { return urgent_; }
    // The pathology request form of the entry, in view mode.
    QCoro::Task<void> see();

private:
    void dateChosen(const DateTime& date) override;
    std::string serviceId_;
    AppOutlinedButton* see_ = nullptr;
    AppCheckbox* urgent_;
};

class SelectServiceRadiologyListTile : public ServiceLinesTile {
    Q_OBJECT
public:
    SelectServiceRadiologyListTile(SelectServiceProvider& cart, int index, const LcAddedService& entry,
                                   Action onChoosePerformer, QWidget* parent = nullptr);
    void render(const LcAddedService& entry) override;
    AppDropdown* specialtyDropdown() const { return specialty_; }

private:
    void dateChosen(const DateTime& date) override;
    AppDropdown* specialty_;
};

// A service package: its name, the add button and, while open, its services.
class SelectServicePackageListTile : public QWidget {
    Q_OBJECT
public:
    SelectServicePackageListTile(PractitionerPackageService package, int index, std::function<void()> onAdd,
                                 QWidget* parent = nullptr);
    bool isExpanded() const { return expanded_; }
    void setExpanded(bool expanded);
    AppIconButton* toggleButton() const { return toggle_; }
    AppIconButton* addButton() const { return add_; }
    QScrollArea* serviceList() const { return list_; }

private:
    PractitionerPackageService package_;
    bool expanded_ = true;
    AppIconButton* toggle_;
    AppIconButton* add_;
    QScrollArea* list_;
};

} // namespace his
