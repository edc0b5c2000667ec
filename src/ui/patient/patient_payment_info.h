#pragma once

// The billing tab of the patient profile (also the page "/patientPaymentInfo"): a prototype
// layout of the patient's insurances, discounts, deposits and outstanding balances over fixed
// sample rows. It sends no request and keeps nothing: the add pop-ups cannot save, the rows
// never change and "Pay" does nothing.

#include <memory>

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "core/app/table/table_meta.h"
#include "ui/common/json_form/form_description.h"

class QHBoxLayout;
class QLabel;

namespace his {

class AppSolidButton;
class AppTable;
class EMRPopUp;
class RebuildHost;

// A card of a title line over a table of fixed rows, with an add pop-up of six fields whose
// "Save" is not available and whose clearing action builds the table again.
class PrototypeTableCard : public QWidget {
    Q_OBJECT
public:
    AppTable* table() const;
    const FormDescriptions& descriptions() const { return descriptions_; }
    // Opens the add pop-up and waits until it is closed.
    QCoro::Task<void> openAddPopup();
    // The pop-up on screen, or null.
    EMRPopUp* popup() const;

protected:
    PrototypeTableCard(const QString& titleKey, QString popupTitleKey, std::shared_ptr<AppTableMeta> meta,
                       TableRows rows, FormDescriptions descriptions, QWidget* parent);
    // The title line, where the card puts its buttons after the title.
    QHBoxLayout* titleLine() const { return titleLine_; }
    AppSolidButton* addButton(const QString& textKey);

private:
    EMRPopUp* makeAddPopup();

    QString popupTitleKey_;
    std::shared_ptr<AppTableMeta> meta_;
    TableRows rows_;
    FormDescriptions descriptions_;
    QHBoxLayout* titleLine_;
    RebuildHost* tableHost_;
    QPointer<EMRPopUp> popup_;
};

class PatientInsuranceTable : public PrototypeTableCard {
    Q_OBJECT
public:
    explicit PatientInsuranceTable(QWidget* parent = nullptr);
    bool isChecked() const { return checked_; }
    // "EMD_check": marks the card checked (it stays so) and shows today's date; sends nothing.
    void check();
    AppSolidButton* checkButton() const { return checkButton_; }
    QLabel* checkedDate() const { return checkedDate_; }

private:
    void render();

    bool checked_ = false;
    AppSolidButton* checkButton_;
    QLabel* checkedDate_;
};

class PatientDiscountTable : public PrototypeTableCard {
    Q_OBJECT
public:
    explicit PatientDiscountTable(QWidget* parent = nullptr);
};

class PatientPaymentInfo : public QWidget {
    Q_OBJECT
public:
    // The id is kept but not used: the prototype shows the same rows for every patient.
    explicit PatientPaymentInfo(QString patientId, QWidget* parent = nullptr);
    const QString& patientId() const { return patientId_; }
    PatientInsuranceTable* insurances() const { return insurances_; }
    PatientDiscountTable* discounts() const { return discounts_; }

private:
    QString patientId_;
    PatientInsuranceTable* insurances_;
    PatientDiscountTable* discounts_;
};

} // namespace his
