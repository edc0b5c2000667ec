#pragma once

// The billing sample screens: fixed sample values, no server call. The payment summary
// ("/billing/payment") and the user billing page ("/billing/billingPaymentDetailUserScreen") with
// its patient card, profile strip and billing table of painted chips.

#include <optional>
#include <vector>

#include <QString>
#include <QWidget>

namespace his {

class AppDropdown;
class AppSolidButton;
class FixedTable;

// One row of the user billing table.
struct AllBilling {
    std::optional<QString> numbers, membership, name, register_, company, date, services, paymentState, payment;
};

// The eight sample rows.
const std::vector<AllBilling>& sampleBillingRows();

// A label (small, medium weight) over its value (bold).
class InfoRow : public QWidget {
    Q_OBJECT
public:
    InfoRow(const QString& label, const QString& value, QWidget* parent = nullptr);
};

// A rounded chip of a sample table: an optional fill or an outline, a 6 × 6 dot and the text, the
// dot and text in one colour.
class SampleChip : public QWidget {
    Q_OBJECT
public:
    enum class Kind { membership, paymentState };
    SampleChip(Kind kind, const QString& text, QWidget* parent = nullptr);
    QString text() const { return text_; }
    // The colours now: fill (transparent for an outline), dot, text.
    QColor fill() const;
    QColor dot() const;
    QColor ink() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Kind kind_;
    QString text_;
};

class PaymentScreen : public QWidget {
    Q_OBJECT
public:
    explicit PaymentScreen(QWidget* parent = nullptr);
    AppSolidButton* printButton() const { return print_; }
    AppSolidButton* addServiceButton() const { return addService_; }

private:
    AppSolidButton* print_ = nullptr;
    AppSolidButton* addService_ = nullptr;
};

// The sample patient's identifiers and contacts over the currency choice.
class CustomProfileWidget : public QWidget {
    Q_OBJECT
public:
    explicit CustomProfileWidget(QWidget* parent = nullptr);
    AppDropdown* currency() const { return currency_; }
    const std::optional<QString>& chosenCurrency() const { return chosen_; }

private:
    AppDropdown* currency_ = nullptr;
    std::optional<QString> chosen_;
};

class BillingPaymentDetailUserScreen : public QWidget {
    Q_OBJECT
public:
    explicit BillingPaymentDetailUserScreen(QWidget* parent = nullptr);
    FixedTable* table() const { return table_; }
    CustomProfileWidget* profile() const { return profile_; }

private:
    QWidget* buildPatientCard(QWidget* parent);
    QWidget* buildSubHeader(QWidget* parent);
    FixedTable* buildTable(QWidget* parent);

    CustomProfileWidget* profile_ = nullptr;
    FixedTable* table_ = nullptr;
};

} // namespace his
